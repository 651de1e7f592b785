#pragma once
// What a creatable class knows of itself: its class identifier, how it is
// created for the object map, and how its methods report an error.
//
//   class CServer : public CComObjectRootEx<CComSingleThreadModel>,
//                   public CComCoClass<CServer, &CLSID_Server>, ... {
//     ...
//     return Error(u"Invalid request for subsystems.", IID_NULL, E_ACCESSDENIED);
//   };
//
// The class identifier should be an inline constexpr (or extern) object, so
// that every translation unit names the same one.

#include <string>

#include "platform/ComObject.h"
#include "platform/Guid.h"
#include "platform/Unknown.h"

// Sets the thread's error information and answers hRes: description `text`,
// source the ProgID registered for clsid (none when it has none), interface
// iid; help file and context only when both are given. A text without an
// HRESULT (hRes 0) answers E_FAIL.
HRESULT ComReportError(REFCLSID clsid, LPCOLESTR text, DWORD helpContext, LPCOLESTR helpFile, REFIID iid,
                       HRESULT hRes);
// The same with the text of string `stringId` from the module's string table
// (at most 1024 characters; "Unknown Error" when it has none); without an
// HRESULT it answers 0x80040000 + stringId.
HRESULT ComReportErrorFromString(REFCLSID clsid, UINT stringId, DWORD helpContext, LPCOLESTR helpFile,
                                 REFIID iid, HRESULT hRes);

template <class T, const CLSID* pclsid>
class CComCoClass {
 public:
  static const CLSID& GetObjectCLSID() { return *pclsid; }

  static HRESULT Error(LPCOLESTR lpszDesc, REFIID iid = GUID_NULL, HRESULT hRes = 0) {
    return ComReportError(*pclsid, lpszDesc, 0, nullptr, iid, hRes);
  }
  static HRESULT Error(LPCOLESTR lpszDesc, DWORD dwHelpID, LPCOLESTR lpszHelpFile, REFIID iid = GUID_NULL,
                       HRESULT hRes = 0) {
    return ComReportError(*pclsid, lpszDesc, dwHelpID, lpszHelpFile, iid, hRes);
  }
  static HRESULT Error(const std::u16string& desc, REFIID iid = GUID_NULL, HRESULT hRes = 0) {
    return ComReportError(*pclsid, desc.c_str(), 0, nullptr, iid, hRes);
  }
  static HRESULT Error(UINT nID, REFIID iid = GUID_NULL, HRESULT hRes = 0) {
    return ComReportErrorFromString(*pclsid, nID, 0, nullptr, iid, hRes);
  }
  static HRESULT Error(UINT nID, DWORD dwHelpID, LPCOLESTR lpszHelpFile, REFIID iid = GUID_NULL,
                       HRESULT hRes = 0) {
    return ComReportErrorFromString(*pclsid, nID, dwHelpID, lpszHelpFile, iid, hRes);
  }

  // A new object answered for Q (a reference the caller owns).
  template <class Q>
  static HRESULT CreateInstance(Q** pp) {
    return CreatorFunction(nullptr, uuidof<Q>(), reinterpret_cast<void**>(pp));
  }

  // The creation function of the object map: CLASS_E_NOAGGREGATION for an
  // outer unknown; else a new CComObject<T> answered for riid (destroyed
  // again when it lacks riid).
  static HRESULT CreatorFunction(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    CComObject<T>* object = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&object);
    if (FAILED(hr)) return hr;
    object->AddRef();
    hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
};
