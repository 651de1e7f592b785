#pragma once
// The root component interface and the way an interface names its IID.
// Interfaces are pure abstract structs without a virtual destructor: a
// destructor would take a vtable slot and shift every method after it.

#include "platform/Guid.h"
#include "platform/HResult.h"

// Every interface declares its IID with QRN_INTERFACE_IID inside its struct;
// uuidof<T>() reads it, as the platform's __uuidof does.
#define QRN_INTERFACE_IID(text) static constexpr IID iid = makeGuid(text)

template <class T>
constexpr const IID& uuidof() {
  return T::iid;
}

struct IUnknown {
  QRN_INTERFACE_IID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
  QRN_INTERFACE_IID("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;
};

constexpr IID IID_IUnknown = IUnknown::iid;
constexpr IID IID_IClassFactory = IClassFactory::iid;
