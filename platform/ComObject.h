#pragma once
// The objects of the frame: a class T (a CComObjectRootEx with a QRN_COM_MAP)
// becomes creatable as CComObject<T>, which supplies IUnknown.
//
// CreateInstance answers an object whose reference count is 0: the caller
// takes the first reference with AddRef or QueryInterface. FinalConstruct
// runs inside CreateInstance (its failure destroys the object and is
// answered); FinalRelease runs when the last reference goes. A CComObject
// holds the module's lock count while it lives, so the library that made it
// answers S_FALSE to DllCanUnloadNow; CComObjectNoLock does not.

#include <exception>
#include <new>

#include "platform/ComModule.h"
#include "platform/HResult.h"

template <class Base, bool kHoldsModuleLock>
class ComObjectImpl final : public Base {
 public:
  ComObjectImpl() {
    if constexpr (kHoldsModuleLock) CComModule::instance().Lock();
  }
  ~ComObjectImpl() {
    this->m_dwRef = Base::kDestructingCount;
    this->FinalRelease();
    if constexpr (kHoldsModuleLock) CComModule::instance().Unlock();
  }

  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    return this->_InternalQueryInterface(riid, ppvObject);
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
  }

  // A new object with reference count 0, or a failure and a null *pp.
  static HRESULT CreateInstance(ComObjectImpl** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    ComObjectImpl* object = nullptr;
    try {
      object = new ComObjectImpl();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
    HRESULT hr = E_FAIL;
    object->InternalFinalConstructAddRef();
    try {
      hr = object->FinalConstruct();
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    } catch (...) {
      hr = E_FAIL;
    }
    object->InternalFinalConstructRelease();
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    *pp = object;
    return hr;
  }
};

template <class Base>
using CComObject = ComObjectImpl<Base, true>;
template <class Base>
using CComObjectNoLock = ComObjectImpl<Base, false>;
