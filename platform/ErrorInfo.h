#pragma once
// Rich error information that a failing method leaves on its thread for the
// caller: who failed (source, interface) and why (description, help).

#include "platform/Types.h"
#include "platform/Unknown.h"

struct IErrorInfo : IUnknown {
  QRN_INTERFACE_IID("{1CF2B120-547D-101B-8E65-08002B2BD119}");
  virtual HRESULT GetGUID(GUID* pGUID) = 0;
  virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
  QRN_INTERFACE_IID("{22F03340-547D-101B-8E65-08002B2BD119}");
  virtual HRESULT SetGUID(REFGUID rguid) = 0;
  virtual HRESULT SetSource(LPOLESTR szSource) = 0;
  virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;
};

struct ISupportErrorInfo : IUnknown {
  QRN_INTERFACE_IID("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

constexpr IID IID_IErrorInfo = IErrorInfo::iid;
constexpr IID IID_ICreateErrorInfo = ICreateErrorInfo::iid;
constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::iid;

// A new, empty error object (all texts null, GUID null, context 0), AddRef'd.
// It answers QueryInterface for both IErrorInfo and ICreateErrorInfo.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Installs perrinfo (AddRef'd; null clears) as the calling thread's error,
// releasing the one it replaces. dwReserved must be 0 (E_INVALIDARG otherwise).
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands the thread's error object to the caller (who then owns the reference)
// and clears it; S_FALSE with a null pointer when there is none.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
