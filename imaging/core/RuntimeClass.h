#pragma once
// Run-time class descriptions: a class name, a factory and the base class, so
// that codecs and buffers can be created from a class pointer or a stored name.

#include <string>
#include <string_view>

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();  // none for abstract classes
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const;

  // Classes declared with QRN_IMPLEMENT_DYNCREATE register themselves at start-up.
  static void Register(const CRuntimeClass* cls);
  static const CRuntimeClass* FromName(std::string_view name);
};

struct CRuntimeClassRegistrar {
  explicit CRuntimeClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};

#define RUNTIME_CLASS(cls) (cls::ThisClass())

#define QRN_DECLARE_DYNAMIC(cls)           \
 public:                                   \
  static const CRuntimeClass* ThisClass(); \
  const CRuntimeClass* GetRuntimeClass() const override { return ThisClass(); }

#define QRN_IMPLEMENT_RUNTIME(cls, base, factory)                        \
  const CRuntimeClass* cls::ThisClass() {                                \
    static const CRuntimeClass info{#cls, factory, RUNTIME_CLASS(base)}; \
    return &info;                                                        \
  }                                                                      \
  static const CRuntimeClassRegistrar cls##Registrar{cls::ThisClass()};

#define QRN_IMPLEMENT_DYNAMIC(cls, base) QRN_IMPLEMENT_RUNTIME(cls, base, nullptr)
#define QRN_IMPLEMENT_DYNCREATE(cls, base) \
  QRN_IMPLEMENT_RUNTIME(cls, base, []() -> CObject* { return new cls; })
