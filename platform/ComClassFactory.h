#pragma once
// The class factory of a creatable class: IClassFactory over the class's
// creation function.

#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/Unknown.h"

// Creates one object of a class and answers it for riid (null pUnkOuter only
// is asked of it by the factory).
using ComCreatorFunction = HRESULT (*)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

class CComClassFactory : public CComObjectRootEx<CComSingleThreadModel>, public IClassFactory {
  QRN_COM_MAP(IClassFactory)

  // A new factory for `creator`, answered for riid. The factory is a
  // CComObject: it holds its module's lock count while a client holds it.
  static HRESULT Create(ComCreatorFunction creator, REFIID riid, void** ppv);

  void SetCreator(ComCreatorFunction creator) { creator_ = creator; }

  // CLASS_E_NOAGGREGATION for an outer unknown: no class of the frame aggregates.
  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  // Adds or takes back one module lock, so that the library stays loaded.
  HRESULT LockServer(BOOL fLock) override;

 private:
  ComCreatorFunction creator_ = nullptr;
};
