/*
 * Wraps a creation function in a COM class factory object, so that clients can create instances
 * through IClassFactory and hold the module locked.
 */
#include "platform/ComClassFactory.h"

#include "platform/ComObject.h"

HRESULT CComClassFactory::Create(ComCreatorFunction creator, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!creator) return CLASS_E_CLASSNOTAVAILABLE;
  CComObject<CComClassFactory>* factory = nullptr;
  HRESULT hr = CComObject<CComClassFactory>::CreateInstance(&factory);
  if (FAILED(hr)) return hr;
  factory->SetCreator(creator);
  // This reference keeps the factory alive during QueryInterface. The Release below then leaves
  // the client's reference, or ends the factory if riid was not supported.
  factory->AddRef();
  hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

HRESULT CComClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (!creator_) return E_UNEXPECTED;
  // Exceptions are turned into HRESULTs because none may cross a COM interface.
  try {
    return creator_(nullptr, riid, ppvObject);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CComClassFactory::LockServer(BOOL fLock) {
  if (fLock)
    CComModule::instance().Lock();
  else
    CComModule::instance().Unlock();
  return S_OK;
}
