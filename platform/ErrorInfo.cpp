/*
 * Builds error objects and keeps one pending error for each thread. A failing method fills an
 * object through ICreateErrorInfo, asks it for IErrorInfo and installs that with SetErrorInfo; its
 * caller takes it with GetErrorInfo, which empties the slot. A second GetErrorInfo therefore finds
 * nothing until another error is set.
 */
#include "platform/ErrorInfo.h"

#include <atomic>
#include <new>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace {
// The error object: written through ICreateErrorInfo, read through IErrorInfo.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Each of the two bases has its own IUnknown, so IUnknown is always answered through
    // IErrorInfo to give the object a single identity.
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *ppv = static_cast<IErrorInfo*>(this);
    } else if (riid == IID_ICreateErrorInfo) {
      *ppv = static_cast<ICreateErrorInfo*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because no member may be touched after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetGUID(GUID* pGUID) override {
    if (!pGUID) return E_INVALIDARG;
    *pGUID = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return source_.CopyTo(out); }
  HRESULT GetDescription(BSTR* out) override { return description_.CopyTo(out); }
  HRESULT GetHelpFile(BSTR* out) override { return helpFile_.CopyTo(out); }
  HRESULT GetHelpContext(DWORD* out) override {
    if (!out) return E_INVALIDARG;
    *out = helpContext_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID rguid) override {
    guid_ = rguid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR text) override { return assign(source_, text); }
  HRESULT SetDescription(LPOLESTR text) override { return assign(description_, text); }
  HRESULT SetHelpFile(LPOLESTR text) override { return assign(helpFile_, text); }
  HRESULT SetHelpContext(DWORD context) override {
    helpContext_ = context;
    return S_OK;
  }

 private:
  static HRESULT assign(CComBSTR& field, LPCOLESTR text) {
    // The copy is made before the field changes, so running out of memory leaves the old text in
    // place. A null text is no failure.
    CComBSTR copy(text);
    if (text && !copy) return E_OUTOFMEMORY;
    field = std::move(copy);
    return S_OK;
  }

  std::atomic<ULONG> references_{0};
  GUID guid_{};
  CComBSTR source_;
  CComBSTR description_;
  CComBSTR helpFile_;
  DWORD helpContext_ = 0;
};

// Each thread has its own pending error; it is released when the thread ends.
thread_local CComPtr<IErrorInfo> pendingError;
}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_INVALIDARG;
  auto* object = new (std::nothrow) ErrorObject;
  if (!object) {
    *pperrinfo = nullptr;
    return E_OUTOFMEMORY;
  }
  // The object starts with a count of 0; this QueryInterface raises it to 1, the caller's
  // reference.
  return object->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(pperrinfo));
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
  if (dwReserved != 0) return E_INVALIDARG;
  pendingError = perrinfo;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_INVALIDARG;
  *pperrinfo = nullptr;
  // A wrong dwReserved leaves the pending error where it is, though the caller's pointer is
  // already null.
  if (dwReserved != 0) return E_INVALIDARG;
  *pperrinfo = pendingError.Detach();
  return *pperrinfo ? S_OK : S_FALSE;
}
