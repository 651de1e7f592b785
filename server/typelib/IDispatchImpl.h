#pragma once
// The IDispatch half of a dual interface: server classes derive from
// IDispatchImpl<ISomething> and implement only ISomething's own members.
// Late-bound calls go through the generated dispatch table of the interface.
// No type information is offered (GetTypeInfoCount answers 0).

#include "server/typelib/Dispatcher.h"
#include "server/typelib/QrnSEServerDispatch.h"

template <class Interface>
class IDispatchImpl : public Interface {
 public:
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }

  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    return dispatchGetIDsOfNames(table(), riid, rgszNames, cNames, rgDispId);
  }

  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    Interface* self = this;
    return dispatchInvoke(table(), self, self, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,
                          pExcepInfo, puArgErr);
  }

 private:
  static const DispatchInterface& table() {
    return dispatchInterfaceOf(static_cast<const Interface*>(nullptr));
  }
};
