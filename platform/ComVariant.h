#pragma once
// An owning VARIANT: clears its value on destruction and deep-copies on copy.
// It is a VARIANT (same layout), so it can be passed wherever one is expected.

#include <cstdint>

#include "platform/ComBSTR.h"
#include "platform/Dispatch.h"
#include "platform/SafeArray.h"
#include "platform/Stream.h"
#include "platform/Variant.h"

class CComVariant : public VARIANT {
 public:
  CComVariant() noexcept { VariantInit(this); }
  ~CComVariant() { Clear(); }
  CComVariant(const VARIANT& varSrc);
  CComVariant(const CComVariant& varSrc);
  CComVariant(CComVariant&& varSrc) noexcept;

  // Text becomes VT_BSTR (null text a null BSTR); a copy is made.
  CComVariant(LPCOLESTR lpszSrc);
  CComVariant(const CComBSTR& bstrSrc);
  CComVariant(const char*) = delete;          // would otherwise silently become a bool
  CComVariant(bool bSrc) noexcept;            // VT_BOOL, true as VARIANT_TRUE (-1)
  CComVariant(char cSrc) noexcept;            // VT_I1
  CComVariant(BYTE nSrc) noexcept;            // VT_UI1
  CComVariant(short nSrc) noexcept;           // VT_I2
  CComVariant(unsigned short nSrc) noexcept;  // VT_UI2
  // VT_I4 by default; VT_INT or VT_ERROR on request.
  CComVariant(int nSrc, VARTYPE vtSrc = VT_I4) noexcept;
  // VT_UI4 by default; VT_UINT on request.
  CComVariant(unsigned int nSrc, VARTYPE vtSrc = VT_UI4) noexcept;
  CComVariant(std::int64_t nSrc) noexcept;   // VT_I8
  CComVariant(std::uint64_t nSrc) noexcept;  // VT_UI8
  CComVariant(long long nSrc) noexcept : CComVariant(static_cast<std::int64_t>(nSrc)) {}
  CComVariant(unsigned long long nSrc) noexcept : CComVariant(static_cast<std::uint64_t>(nSrc)) {}
  CComVariant(float fltSrc) noexcept;  // VT_R4
  // VT_R8 by default; VT_DATE on request.
  CComVariant(double dblSrc, VARTYPE vtSrc = VT_R8) noexcept;
  CComVariant(CY cySrc) noexcept;  // VT_CY
  // Interfaces are AddRef'd; null pointers are kept with their type.
  CComVariant(IDispatch* pSrc) noexcept;
  CComVariant(IUnknown* pSrc) noexcept;
  // VT_ARRAY | the element type, holding a copy of the array.
  CComVariant(const SAFEARRAY* pSrc);

  CComVariant& operator=(const CComVariant& varSrc);
  CComVariant& operator=(CComVariant&& varSrc) noexcept;
  CComVariant& operator=(const VARIANT& varSrc);
  CComVariant& operator=(LPCOLESTR lpszSrc);
  CComVariant& operator=(const CComBSTR& bstrSrc);
  CComVariant& operator=(const char*) = delete;
  CComVariant& operator=(bool bSrc);
  CComVariant& operator=(int nSrc);
  CComVariant& operator=(unsigned int nSrc);
  CComVariant& operator=(short nSrc);
  CComVariant& operator=(BYTE nSrc);
  CComVariant& operator=(float fltSrc);
  CComVariant& operator=(double dblSrc);
  CComVariant& operator=(std::int64_t nSrc);
  CComVariant& operator=(std::uint64_t nSrc);
  CComVariant& operator=(IDispatch* pSrc);
  CComVariant& operator=(IUnknown* pSrc);

  // Same type and equal value (VarCmp); VT_EMPTY equals VT_EMPTY, VT_NULL VT_NULL.
  bool operator==(const VARIANT& varSrc) const noexcept;
  bool operator!=(const VARIANT& varSrc) const noexcept { return !(*this == varSrc); }
  // Exact overloads, so that comparing two CComVariants is not ambiguous with its reversed form.
  bool operator==(const CComVariant& varSrc) const noexcept {
    return *this == static_cast<const VARIANT&>(varSrc);
  }
  bool operator!=(const CComVariant& varSrc) const noexcept { return !(*this == varSrc); }
  // VarCmp order for values of the same type; false for mismatched types.
  bool operator<(const VARIANT& varSrc) const noexcept;
  bool operator>(const VARIANT& varSrc) const noexcept;

  HRESULT Clear() { return VariantClear(this); }
  // Replaces the value by a deep copy of pSrc.
  HRESULT Copy(const VARIANT* pSrc);
  // A copy of a VT_BSTR value; DISP_E_TYPEMISMATCH for other types.
  HRESULT CopyTo(BSTR* pstrDest) const;
  // Takes over pSrc's value, leaving pSrc VT_EMPTY.
  HRESULT Attach(VARIANT* pSrc);
  // Moves the value into pDest (cleared first), leaving this VT_EMPTY.
  HRESULT Detach(VARIANT* pDest);
  // Converts in place, or converts pSrc into this. Locale: the user's default.
  HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = nullptr);

  // The persisted form: the 16-bit VARTYPE, then the value (fixed-size numbers
  // as their bytes, strings in CComBSTR's form, interfaces through OLE stream
  // persistence, any other type converted to text).
  HRESULT WriteToStream(IStream* pStream) const;
  // Reads that form into this (cleared first). With vtExpected other than
  // VT_EMPTY, a different stored type is refused with E_FAIL.
  HRESULT ReadFromStream(IStream* pStream, VARTYPE vtExpected = VT_EMPTY);

 private:
  void setInterface(VARTYPE type, IUnknown* pSrc) noexcept;
};
static_assert(sizeof(CComVariant) == sizeof(VARIANT));
