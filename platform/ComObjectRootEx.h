#pragma once
// The root of every object of the frame: its reference count and its lock.
//
// The count starts at 0; CComObject<T> (ComObject.h) supplies IUnknown on
// top. A class overrides FinalConstruct (called once the object is fully
// built; a failure destroys it) and FinalRelease (called before destruction)
// for the work that may fail or may call other objects.

#include <cstdint>

#include "platform/HResult.h"
#include "platform/ThreadModel.h"

template <class ThreadModel>
class CComObjectRootEx {
 public:
  using ThreadModelType = ThreadModel;

  CComObjectRootEx() = default;
  CComObjectRootEx(const CComObjectRootEx&) = delete;
  CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  // Held during FinalConstruct, so that a reference the object hands out and
  // takes back meanwhile does not destroy it.
  void InternalFinalConstructAddRef() { InternalAddRef(); }
  void InternalFinalConstructRelease() { InternalRelease(); }

  void Lock() { m_critsec.Lock(); }
  void Unlock() { m_critsec.Unlock(); }

 protected:
  // Set far below zero while the object is destroyed, so that a stray
  // AddRef/Release pair inside FinalRelease cannot delete it twice.
  static constexpr LONG kDestructingCount = -(INT32_MAX / 2);

  LONG m_dwRef = 0;

 private:
  typename ThreadModel::AutoCriticalSection m_critsec;
};
