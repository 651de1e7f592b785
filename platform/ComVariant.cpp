/*
 * Gives the VARIANT union value semantics and a persisted byte form. Constructors start from raw
 * memory, while string, scalar and interface assignments build the new value first and release the
 * old one afterwards. Moves, Attach and Detach copy the raw struct and reset the source, so one
 * owner is left to clear the value. WriteToStream and ReadFromStream mirror each other: a shared
 * width table decides whether a type travels as raw bytes, and the rest go through object
 * persistence or text.
 */
#include "platform/ComVariant.h"

#include <bit>
#include <type_traits>

#include "platform/ByteCursor.h"
#include "platform/ComPtr.h"
#include "platform/OleStream.h"
#include "platform/StreamIo.h"
#include "platform/VarCompare.h"

namespace {
// Bytes of the fixed-size value of a type in the persisted form; 0 for the others.
UINT persistedWidthOf(VARTYPE vt) {
  // Writing and reading both rely on this table, so changing an entry makes streams already
  // written unreadable. Flags are not masked off: VT_I4 | VT_BYREF matches no case and gives 0,
  // which keeps a pointer from being stored as a number.
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
      return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    default:
      return 0;
  }
}

// The union's bits of a fixed-size value, little-endian, without casting memory.
std::uint64_t valueBits(const VARIANT& v) {
  // The narrow cases read unsigned members, so nothing is sign-extended: a VT_I1 of -1 gives 0xFF.
  // Callers must rule out width 0 first, since the default case takes eight bytes whatever the
  // type.
  switch (persistedWidthOf(v.vt)) {
    case 1:
      return v.bVal;
    case 2:
      return v.uiVal;
    case 4:
      // Floats travel as their bit pattern: 1.0f gives 0x3F800000, where a numeric cast would give
      // 1 and lose any fraction.
      return v.vt == VT_R4 ? std::bit_cast<std::uint32_t>(v.fltVal) : v.ulVal;
    default:
      return v.vt == VT_R8 || v.vt == VT_DATE ? std::bit_cast<std::uint64_t>(v.dblVal) : v.ullVal;
  }
}

void setValueBits(VARIANT& v, VARTYPE vt, std::uint64_t bits) {
  // Overwrites the union without releasing anything, so v must own nothing at this point;
  // ReadFromStream clears it beforehand.
  v.vt = vt;
  switch (persistedWidthOf(vt)) {
    case 1:
      v.bVal = static_cast<BYTE>(bits);
      break;
    case 2:
      v.uiVal = static_cast<USHORT>(bits);
      break;
    case 4:
      if (vt == VT_R4)
        v.fltVal = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      else
        v.ulVal = static_cast<ULONG>(bits);
      break;
    default:
      if (vt == VT_R8 || vt == VT_DATE)
        v.dblVal = std::bit_cast<double>(bits);
      else
        v.ullVal = bits;
  }
}

// Starts v over holding one fixed-size value under its type.
template <class T>
void initScalar(VARIANT& v, VARTYPE type, T VARIANT::*field, std::type_identity_t<T> value) noexcept {
  // T is deduced from the member pointer alone, and the value is then converted to that field's
  // type. VariantInit releases nothing, so v must not own a value yet.
  VariantInit(&v);
  v.vt = type;
  v.*field = value;
}

// Replaces v's value by a fresh copy of a string; a copy that failed for real
// text leaves VT_ERROR with E_OUTOFMEMORY rather than a silent null string.
void holdStringCopy(VARIANT& v, BSTR copy, bool hadText) {
  // The caller made the copy before this clear, so text that lives inside v itself could still be
  // read. hadText separates a failed allocation from null text, since both arrive as a null copy.
  VariantClear(&v);
  if (hadText && !copy) {
    v.vt = VT_ERROR;
    v.scode = E_OUTOFMEMORY;
    return;
  }
  v.vt = VT_BSTR;
  v.bstrVal = copy;
}

HRESULT saveObject(IUnknown* object, IStream* stream) {
  if (!object) return OleSaveToStream(static_cast<IPersistStream*>(nullptr), stream);
  // IPersistStream is preferred, and IPersistStreamInit is asked for only when the object lacks
  // it. The references gained by these queries are released on return.
  CComQIPtr<IPersistStream> persist(object);
  if (persist) return OleSaveToStream(persist, stream);
  CComQIPtr<IPersistStreamInit> persistInit(object);
  if (persistInit) return OleSaveToStream(persistInit, stream);
  return E_NOINTERFACE;
}
// CComBSTR's string form of a BSTR that stays owned by its variant.
HRESULT writeStringForm(IStream* stream, BSTR text) {
  CComBSTR borrowed;
  // Attach lends the pointer without copying it. Detach must run on failure too, or the destructor
  // of borrowed would free a string the variant still owns.
  borrowed.Attach(text);
  const HRESULT hr = borrowed.WriteToStream(stream);
  borrowed.Detach();
  return hr;
}
}  // namespace

CComVariant::CComVariant(const VARIANT& varSrc) {
  // VariantCopy releases its target's old value, so the raw memory has to become VT_EMPTY first.
  VariantInit(this);
  Copy(&varSrc);
}

CComVariant::CComVariant(const CComVariant& varSrc) : CComVariant(static_cast<const VARIANT&>(varSrc)) {}

// Takes the struct bit for bit and empties the source, so no reference count changes and the value
// is cleared once.
CComVariant::CComVariant(CComVariant&& varSrc) noexcept : VARIANT(varSrc) { VariantInit(&varSrc); }

CComVariant::CComVariant(LPCOLESTR lpszSrc) {
  VariantInit(this);
  *this = lpszSrc;
}

CComVariant::CComVariant(const CComBSTR& bstrSrc) {
  VariantInit(this);
  *this = bstrSrc;
}

CComVariant::CComVariant(bool bSrc) noexcept {
  initScalar(*this, VT_BOOL, &VARIANT::boolVal, bSrc ? VARIANT_TRUE : VARIANT_FALSE);
}

CComVariant::CComVariant(char cSrc) noexcept { initScalar(*this, VT_I1, &VARIANT::cVal, cSrc); }

CComVariant::CComVariant(BYTE nSrc) noexcept { initScalar(*this, VT_UI1, &VARIANT::bVal, nSrc); }

CComVariant::CComVariant(short nSrc) noexcept { initScalar(*this, VT_I2, &VARIANT::iVal, nSrc); }

CComVariant::CComVariant(unsigned short nSrc) noexcept { initScalar(*this, VT_UI2, &VARIANT::uiVal, nSrc); }

CComVariant::CComVariant(int nSrc, VARTYPE vtSrc) noexcept {
  // Any other requested type falls back to VT_I4: a 5 passed with VT_BOOL is held as a VT_I4 of 5.
  // Writing lVal also fills scode for VT_ERROR, as both share the union's storage.
  initScalar(*this, (vtSrc == VT_INT || vtSrc == VT_ERROR) ? vtSrc : VARTYPE{VT_I4}, &VARIANT::lVal, nSrc);
}

CComVariant::CComVariant(unsigned int nSrc, VARTYPE vtSrc) noexcept {
  initScalar(*this, vtSrc == VT_UINT ? VARTYPE{VT_UINT} : VARTYPE{VT_UI4}, &VARIANT::ulVal, nSrc);
}

CComVariant::CComVariant(std::int64_t nSrc) noexcept { initScalar(*this, VT_I8, &VARIANT::llVal, nSrc); }

CComVariant::CComVariant(std::uint64_t nSrc) noexcept { initScalar(*this, VT_UI8, &VARIANT::ullVal, nSrc); }

CComVariant::CComVariant(float fltSrc) noexcept { initScalar(*this, VT_R4, &VARIANT::fltVal, fltSrc); }

CComVariant::CComVariant(double dblSrc, VARTYPE vtSrc) noexcept {
  initScalar(*this, vtSrc == VT_DATE ? VARTYPE{VT_DATE} : VARTYPE{VT_R8}, &VARIANT::dblVal, dblSrc);
}

CComVariant::CComVariant(CY cySrc) noexcept { initScalar(*this, VT_CY, &VARIANT::cyVal, cySrc); }

CComVariant::CComVariant(IDispatch* pSrc) noexcept {
  VariantInit(this);
  setInterface(VT_DISPATCH, pSrc);
}

CComVariant::CComVariant(IUnknown* pSrc) noexcept {
  VariantInit(this);
  setInterface(VT_UNKNOWN, pSrc);
}

CComVariant::CComVariant(const SAFEARRAY* pSrc) {
  VariantInit(this);
  auto* source = const_cast<SAFEARRAY*>(pSrc);
  VARTYPE element = VT_EMPTY;
  SAFEARRAY* copy = nullptr;
  // The element type is needed for vt beside VT_ARRAY. A constructor returns no HRESULT, so either
  // failure shows only as VT_ERROR, with E_INVALIDARG even when memory ran out.
  if (FAILED(SafeArrayGetVartype(source, &element)) || FAILED(SafeArrayCopy(source, &copy))) {
    vt = VT_ERROR;
    scode = E_INVALIDARG;
    return;
  }
  vt = static_cast<VARTYPE>(VT_ARRAY | element);
  parray = copy;
}

void CComVariant::setInterface(VARTYPE type, IUnknown* pSrc) noexcept {
  // Overwrites without releasing, so it suits only a variant that owns nothing. punkVal serves
  // VT_DISPATCH as well, because IDispatch derives from IUnknown and the pointers share the union.
  vt = type;
  punkVal = pSrc;
  if (pSrc) pSrc->AddRef();
}

CComVariant& CComVariant::operator=(const CComVariant& varSrc) {
  if (this != &varSrc) Copy(&varSrc);
  return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& varSrc) noexcept {
  if (this != &varSrc) {
    // The old value has to go before its bits are overwritten, or it would leak. The self check
    // matters because this clear would destroy the value about to be taken.
    Clear();
    static_cast<VARIANT&>(*this) = varSrc;
    VariantInit(&varSrc);
  }
  return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& varSrc) {
  if (this != &varSrc) Copy(&varSrc);
  return *this;
}

CComVariant& CComVariant::operator=(LPCOLESTR lpszSrc) {
  holdStringCopy(*this, SysAllocString(lpszSrc), lpszSrc != nullptr);
  return *this;
}

CComVariant& CComVariant::operator=(const CComBSTR& bstrSrc) {
  holdStringCopy(*this, bstrSrc.Copy(), bstrSrc.m_str != nullptr);
  return *this;
}

// The type comes from the constructor's default, so an int gives VT_I4 whatever was held before.
// For interfaces the temporary adds its reference before the old one is released, so reassigning
// the pointer already held cannot drop its last reference.
CComVariant& CComVariant::operator=(bool bSrc) { return *this = CComVariant(bSrc); }
CComVariant& CComVariant::operator=(int nSrc) { return *this = CComVariant(nSrc); }
CComVariant& CComVariant::operator=(unsigned int nSrc) { return *this = CComVariant(nSrc); }
CComVariant& CComVariant::operator=(short nSrc) { return *this = CComVariant(nSrc); }
CComVariant& CComVariant::operator=(BYTE nSrc) { return *this = CComVariant(nSrc); }
CComVariant& CComVariant::operator=(float fltSrc) { return *this = CComVariant(fltSrc); }
CComVariant& CComVariant::operator=(double dblSrc) { return *this = CComVariant(dblSrc); }
CComVariant& CComVariant::operator=(std::int64_t nSrc) { return *this = CComVariant(nSrc); }
CComVariant& CComVariant::operator=(std::uint64_t nSrc) { return *this = CComVariant(nSrc); }
CComVariant& CComVariant::operator=(IDispatch* pSrc) { return *this = CComVariant(pSrc); }
CComVariant& CComVariant::operator=(IUnknown* pSrc) { return *this = CComVariant(pSrc); }

bool CComVariant::operator==(const VARIANT& varSrc) const noexcept {
  if (this == &varSrc) return true;
  if (vt != varSrc.vt) return false;
  if (vt == VT_EMPTY || vt == VT_NULL) return true;
  // Compares identity, not content: two separate arrays with equal elements are unequal. byref
  // reads the pointer slot whichever pointer type is held.
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH || (vt & (VT_ARRAY | VT_BYREF))) return byref == varSrc.byref;
  if (vt == VT_ERROR) return scode == varSrc.scode;
  auto* self = const_cast<CComVariant*>(this);
  return VarCmp(self, const_cast<VARIANT*>(&varSrc), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

bool CComVariant::operator<(const VARIANT& varSrc) const noexcept {
  // A VT_I4 of 1 and a VT_I8 of 2 give false for <, > and == alike, so false both ways does not
  // mean equal.
  if (vt != varSrc.vt) return false;
  return VarCmp(const_cast<CComVariant*>(this), const_cast<VARIANT*>(&varSrc), LOCALE_USER_DEFAULT, 0) ==
         VARCMP_LT;
}

bool CComVariant::operator>(const VARIANT& varSrc) const noexcept {
  if (vt != varSrc.vt) return false;
  return VarCmp(const_cast<CComVariant*>(this), const_cast<VARIANT*>(&varSrc), LOCALE_USER_DEFAULT, 0) ==
         VARCMP_GT;
}

HRESULT CComVariant::Copy(const VARIANT* pSrc) { return VariantCopy(this, pSrc); }

HRESULT CComVariant::CopyTo(BSTR* pstrDest) const {
  if (!pstrDest) return E_POINTER;
  if (vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  *pstrDest = SysAllocStringByteLen(reinterpret_cast<const char*>(bstrVal), SysStringByteLen(bstrVal));
  return (*pstrDest || !bstrVal) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CComVariant::Attach(VARIANT* pSrc) {
  if (!pSrc) return E_INVALIDARG;
  if (pSrc == this) return S_OK;
  // When clearing fails, as for a locked array, both variants keep their values.
  const HRESULT hr = Clear();
  if (FAILED(hr)) return hr;
  static_cast<VARIANT&>(*this) = *pSrc;
  VariantInit(pSrc);
  return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* pDest) {
  if (!pDest) return E_POINTER;
  if (pDest == this) return S_OK;
  const HRESULT hr = VariantClear(pDest);
  if (FAILED(hr)) return hr;
  *pDest = *this;
  VariantInit(this);
  return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE vtNew, const VARIANT* pSrc) {
  return VariantChangeType(this, pSrc ? pSrc : this, 0, vtNew);
}

HRESULT CComVariant::WriteToStream(IStream* pStream) const {
  if (!pStream) return E_POINTER;
  const UINT width = persistedWidthOf(vt);
  const bool object = vt == VT_UNKNOWN || vt == VT_DISPATCH;
  // Any other type is stored as its text; convert before writing anything.
  CComVariant asText;
  if (!width && !object && vt != VT_BSTR) {
    const HRESULT hr = VariantChangeType(&asText, this, VARIANT_NOVALUEPROP, VT_BSTR);
    if (FAILED(hr)) return hr;
  }
  ByteWriter bytes;
  // The original type is written even when text follows, so that reading can convert back. A VT_I4
  // (3) holding 258 becomes 03 00 02 01 00 00.
  bytes.u16le(vt);
  const std::uint64_t bits = width ? valueBits(*this) : 0;
  for (UINT i = 0; i < width; ++i) bytes.u8(static_cast<std::uint8_t>(bits >> (8 * i)));
  const HRESULT hr = writeAll(pStream, bytes.data());
  if (FAILED(hr) || width) return hr;
  if (object) return saveObject(punkVal, pStream);
  return writeStringForm(pStream, vt == VT_BSTR ? bstrVal : asText.bstrVal);
}

HRESULT CComVariant::ReadFromStream(IStream* pStream, VARTYPE vtExpected) {
  if (!pStream) return E_POINTER;
  // Once this succeeds, a later failure leaves the variant VT_EMPTY, since each path stores its
  // value last. The stream is not rewound: a refused type has already consumed two bytes.
  HRESULT hr = Clear();
  if (FAILED(hr)) return hr;
  std::uint64_t stored = 0;
  hr = readLittleEndian(pStream, 2, stored);
  if (FAILED(hr)) return hr;
  const auto type = static_cast<VARTYPE>(stored);
  if (vtExpected != VT_EMPTY && type != vtExpected) return E_FAIL;

  if (const UINT width = persistedWidthOf(type)) {
    std::uint64_t bits = 0;
    hr = readLittleEndian(pStream, width, bits);
    if (FAILED(hr)) return hr;
    setValueBits(*this, type, bits);
    return S_OK;
  }
  if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    IUnknown* object = nullptr;
    hr = OleLoadFromStream(pStream, type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                           reinterpret_cast<void**>(&object));
    // An object whose class is not registered (or no object at all) reads as empty.
    if (hr == REGDB_E_CLASSNOTREG) return S_OK;
    if (FAILED(hr)) return hr;
    vt = type;
    // The loaded reference is taken over without an AddRef; Clear releases it later.
    punkVal = object;
    return S_OK;
  }
  CComBSTR text;
  hr = text.ReadFromStream(pStream);
  if (FAILED(hr)) return hr;
  CComVariant asText(text);
  if (type == VT_BSTR) return Attach(&asText);
  // Converting into a separate variant keeps a partial result out of this one, and Attach then
  // moves it in without another copy.
  CComVariant converted;
  hr = VariantChangeType(&converted, &asText, 0, type);
  if (FAILED(hr)) return hr;
  return Attach(&converted);
}
