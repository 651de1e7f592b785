/*
 * Implements the life cycle of a VARIANT: initialise, clear, copy, and copy through a reference.
 * The type word vt decides who owns the contents: arrays, strings and interface pointers belong to
 * the variant, while anything marked VT_BYREF belongs to someone else. Both copy functions check
 * the source type and then use copyInto, which duplicates the contents before it clears the
 * target. borrowValue instead gives a shallow view for reading.
 */
#include "platform/Variant.h"

#include <cstring>

#include "platform/Bstr.h"
#include "platform/SafeArray.h"
#include "platform/VariantAccess.h"

namespace variant_detail {

// Answers 0 for types that cannot be array elements or reference targets; the validity checks and
// borrowValue rely on that.
UINT elementSizeOf(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_VARIANT:
    case VT_DECIMAL:
      return 16;
    default:
      return 0;
  }
}

bool isConvertibleBaseType(VARTYPE vt) { return vt <= VT_UINT && vt != VT_VARIANT && vt != 15; }

bool isValidVariantType(VARTYPE vt) {
  if (vt & (VT_VECTOR | VT_RESERVED)) return false;
  const VARTYPE base = vt & VT_TYPEMASK;
  // Tested before VT_BYREF, so a reference to an array is judged by its element type.
  if (vt & VT_ARRAY) return elementSizeOf(base) != 0;
  if (vt & VT_BYREF) return base != VT_EMPTY && base != VT_NULL && (elementSizeOf(base) != 0);
  return isConvertibleBaseType(base);
}

// Resolves one level of reference without copying what the value owns. The result shares strings,
// arrays and interface pointers with the source, so it must not be cleared or outlive them.
HRESULT borrowValue(const VARIANT& source, VARIANT& value) {
  if (!(source.vt & VT_BYREF)) {
    value = source;
    return S_OK;
  }
  if (!source.byref) return E_INVALIDARG;
  const VARTYPE base = source.vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    // A referenced variant may not itself be a reference, so the result never carries VT_BYREF.
    if (source.pvarVal->vt & VT_BYREF) return E_INVALIDARG;
    value = *source.pvarVal;
    return S_OK;
  }
  // Zeroed first because the copy below may fill only part of the value: a VT_I2 sets two bytes.
  value = VARIANT{};
  if (base & VT_ARRAY) {
    value.parray = *source.pparray;
  } else if (base == VT_DECIMAL) {
    value.decVal = *source.pdecVal;
  } else {
    const UINT size = elementSizeOf(base);
    if (size == 0) return DISP_E_BADVARTYPE;
    std::memcpy(&value.llVal, source.byref, size);
  }
  value.vt = base;
  return S_OK;
}

}  // namespace variant_detail

using variant_detail::borrowValue;
using variant_detail::isValidVariantType;

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
  pvarg->llVal = 0;
}

// Releases what the variant owns and resets it to VT_EMPTY. On failure the type and value stay as
// they were, so the caller still holds them.
HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  const VARTYPE vt = pvarg->vt;
  // A reference is only forgotten; its target belongs to someone else.
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayDestroy(pvarg->parray);
      if (FAILED(hr)) return hr;
    } else if (vt == VT_BSTR) {
      SysFreeString(pvarg->bstrVal);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      if (pvarg->punkVal) pvarg->punkVal->Release();
    } else if (!isValidVariantType(vt)) {
      return DISP_E_BADVARTYPE;
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

namespace {
// Duplicates what a plain variant owns into a fresh target.
HRESULT deepCopy(VARIANT& target, const VARIANT& source) {
  target = source;
  if (source.vt & VT_BYREF) return S_OK;
  if (source.vt & VT_ARRAY) {
    // Drops the pointer shared by the plain assignment, so the target never holds the source's
    // array as its own.
    target.parray = nullptr;
    const HRESULT hr = source.parray ? SafeArrayCopy(source.parray, &target.parray) : S_OK;
    if (FAILED(hr)) VariantInit(&target);
    return hr;
  }
  if (source.vt == VT_BSTR && source.bstrVal) {
    // Copies by byte length, which keeps embedded null characters and odd lengths.
    target.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source.bstrVal),
                                           SysStringByteLen(source.bstrVal));
    if (!target.bstrVal) {
      VariantInit(&target);
      return E_OUTOFMEMORY;
    }
  } else if ((source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) && source.punkVal) {
    // Interface pointers are shared, not duplicated: the copy holds its own reference, which
    // VariantClear releases.
    source.punkVal->AddRef();
  }
  return S_OK;
}

// Makes the copy before clearing dest, so a failed copy leaves dest unchanged, and a source that
// lives inside something dest owns is still alive while it is read.
HRESULT copyInto(VARIANTARG* dest, const VARIANT& source) {
  VARIANT fresh;
  HRESULT hr = deepCopy(fresh, source);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    // The copy was not handed over, so what it owns is released here.
    VariantClear(&fresh);
    return hr;
  }
  *dest = fresh;
  return S_OK;
}
}  // namespace

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  // Copying a variant onto itself needs no work.
  if (pvargDest == pvargSrc) return S_OK;
  if (!isValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  return copyInto(pvargDest, *pvargSrc);
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
  if (!pvarDest || !pvargSrc) return E_INVALIDARG;
  if (!isValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  // Without a reference this acts like VariantCopy, self-copy included.
  if (!(pvargSrc->vt & VT_BYREF)) return pvarDest == pvargSrc ? S_OK : copyInto(pvarDest, *pvargSrc);
  VARIANT value;
  const HRESULT hr = borrowValue(*pvargSrc, value);
  if (FAILED(hr)) return hr;
  // value is only borrowed; copyInto duplicates it for the target, and it must not be cleared
  // here.
  return copyInto(pvarDest, value);
}
