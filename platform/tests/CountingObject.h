#pragma once
// A component object for the tests that counts its references and lives on
// the test's stack. It offers IDispatch only when asked to, and its value
// property (DISPID_VALUE) answers a chosen variant.

#include "platform/Dispatch.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

class CountingObject final : public IDispatch {
 public:
  explicit CountingObject(bool offersDispatch = true) : offersDispatch_(offersDispatch) {
    VariantInit(&value);
  }
  ~CountingObject() { VariantClear(&value); }

  ULONG references = 0;
  VARIANT value;  // what the value property answers (VT_EMPTY: the property fails)

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || (offersDispatch_ && riid == IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (member != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || value.vt == VT_EMPTY)
      return DISP_E_MEMBERNOTFOUND;
    return VariantCopy(result, &value);
  }

  IUnknown* unknown() { return static_cast<IUnknown*>(this); }

 private:
  bool offersDispatch_;
};
