// Automation's value coercion between the VARIANT types.

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/Bstr.h"
#include "platform/Dispatch.h"
#include "platform/Variant.h"
#include "platform/VariantAccess.h"
#include "platform/VariantText.h"

namespace {
using variant_detail::Number;

// A null BSTR counts as the empty string: SysStringLen gives 0 for it, and the literal keeps the
// view's pointer non-null. The view borrows the characters and must not outlive the BSTR.
std::u16string_view textOf(BSTR text) { return {text ? text : u"", SysStringLen(text)}; }

}  // namespace

namespace variant_detail {
// The type code picks a signed, unsigned or real Number, so that 64-bit integers reach toInteger
// without passing through a double. By-reference variants must be resolved first, since a code
// with VT_BYREF set falls to the default.
HRESULT numberOf(const VARIANT& v, LCID lcid, Number& out) {
  switch (v.vt) {
    case VT_EMPTY:
      out = Number::ofSigned(0);
      return S_OK;
    case VT_BOOL:
      out = Number::ofSigned(v.boolVal ? -1 : 0);
      return S_OK;
    case VT_I1:
      // Plain char may be unsigned; the cast makes the byte 0xFF read as -1.
      out = Number::ofSigned(static_cast<std::int8_t>(v.cVal));
      return S_OK;
    case VT_I2:
      out = Number::ofSigned(v.iVal);
      return S_OK;
    case VT_I4:
      out = Number::ofSigned(v.lVal);
      return S_OK;
    case VT_INT:
      out = Number::ofSigned(v.intVal);
      return S_OK;
    case VT_I8:
      out = Number::ofSigned(v.llVal);
      return S_OK;
    case VT_UI1:
      out = Number::ofUnsigned(v.bVal);
      return S_OK;
    case VT_UI2:
      out = Number::ofUnsigned(v.uiVal);
      return S_OK;
    case VT_UI4:
      out = Number::ofUnsigned(v.ulVal);
      return S_OK;
    case VT_UINT:
      out = Number::ofUnsigned(v.uintVal);
      return S_OK;
    case VT_UI8:
      out = Number::ofUnsigned(v.ullVal);
      return S_OK;
    case VT_R4:
      out = Number::ofReal(v.fltVal);
      return S_OK;
    case VT_R8:
      out = Number::ofReal(v.dblVal);
      return S_OK;
    case VT_DATE:
      out = Number::ofReal(v.date);
      return S_OK;
    case VT_CY:
      out = Number::ofReal(static_cast<double>(v.cyVal.int64) / 10000.0);
      return S_OK;
    case VT_BSTR: {
      const auto parsed = variant_detail::parseNumber(textOf(v.bstrVal), decimalSeparatorOf(lcid));
      if (!parsed) return DISP_E_TYPEMISMATCH;
      out = *parsed;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}
}  // namespace variant_detail

namespace {
using variant_detail::numberOf;

// Whole numbers keep their value or overflow; fractions round half to even.
template <class T>
HRESULT toInteger(const Number& n, T& out) {
  using Limits = std::numeric_limits<T>;
  switch (n.kind) {
    case Number::Kind::Signed:
      if constexpr (std::is_signed_v<T>) {
        if (n.s < Limits::min() || n.s > Limits::max()) return DISP_E_OVERFLOW;
      } else {
        // A negative value has to be refused before the cast, which would turn -1 into the largest
        // 64-bit number.
        if (n.s < 0 || static_cast<std::uint64_t>(n.s) > Limits::max()) return DISP_E_OVERFLOW;
      }
      out = static_cast<T>(n.s);
      return S_OK;
    case Number::Kind::Unsigned:
      if (n.u > static_cast<std::uint64_t>(Limits::max())) return DISP_E_OVERFLOW;
      out = static_cast<T>(n.u);
      return S_OK;
    case Number::Kind::Real:
      break;
  }
  // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5
  // gives 4.
  const double rounded = std::nearbyint(n.r);
  // The upper limit is exclusive and a power of two, so it is exact as a double.
  const double upper = std::ldexp(1.0, Limits::digits);
  // The negated form makes NaN overflow as well. For std::int8_t upper is 128, so 127.4 rounds to
  // 127 and fits, while 127.5 rounds to 128 and does not. The test must precede the cast, because
  // casting an out-of-range double is undefined.
  if (!(rounded >= static_cast<double>(Limits::min()) && rounded < upper)) return DISP_E_OVERFLOW;
  out = static_cast<T>(rounded);
  return S_OK;
}

// Booleans become all bits set in unsigned types, as the platform stores them.
template <class T>
HRESULT toIntegerFrom(const VARIANT& source, const Number& n, T& out) {
  // In toInteger the -1 that numberOf gives for true would overflow an unsigned target. Here true
  // becomes 255 in a VT_UI1; signed targets still get -1.
  if (std::is_unsigned_v<T> && source.vt == VT_BOOL) {
    out = source.boolVal ? static_cast<T>(~T{0}) : T{0};
    return S_OK;
  }
  return toInteger(n, out);
}

// Text is matched against the boolean words first, ignoring outer spaces and ASCII case, and
// otherwise read as a number: "true" and "2" give VARIANT_TRUE, "0" gives VARIANT_FALSE.
HRESULT toBool(const VARIANT& source, LCID lcid, VARIANT_BOOL& out) {
  if (source.vt == VT_BSTR) {
    std::u16string text(textOf(source.bstrVal));
    while (!text.empty() && text.back() == u' ') text.pop_back();
    while (!text.empty() && text.front() == u' ') text.erase(text.begin());
    for (char16_t& c : text)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    if (text == u"TRUE" || text == u"#TRUE#") {
      out = VARIANT_TRUE;
      return S_OK;
    }
    if (text == u"FALSE" || text == u"#FALSE#") {
      out = VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n;
  const HRESULT hr = numberOf(source, lcid, n);
  if (FAILED(hr)) return hr;
  out = n.isZero() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

// On success out is a new BSTR that the caller owns. VT_EMPTY gives an allocated string of length
// zero, not a null pointer.
HRESULT toText(const VARIANT& source, LCID lcid, USHORT flags, BSTR& out) {
  const char16_t separator = decimalSeparatorOf(lcid);
  std::u16string text;
  switch (source.vt) {
    case VT_EMPTY:
      break;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL)
        text = source.boolVal ? u"True" : u"False";
      else
        text = source.boolVal ? u"-1" : u"0";
      break;
    case VT_R4:
      // More digits would expose the widening to double: 0.1f printed with nine digits is
      // 0.100000001.
      text = variant_detail::formatReal(source.fltVal, 7, separator);
      break;
    case VT_R8:
      text = variant_detail::formatReal(source.dblVal, 15, separator);
      break;
    case VT_CY:
      text = variant_detail::formatCurrency(source.cyVal.int64, separator);
      break;
    case VT_DATE:
      text = variant_detail::formatDate(source.date);
      break;
    default: {
      Number n;
      const HRESULT hr = numberOf(source, lcid, n);
      if (FAILED(hr)) return hr;
      // n is not Real here: the real-valued types have their own cases, and a BSTR source is
      // copied or moved by the callers before it gets this far.
      const std::string digits = n.kind == Number::Kind::Signed ? std::to_string(n.s) : std::to_string(n.u);
      text.assign(digits.begin(), digits.end());
    }
  }
  out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return out ? S_OK : E_OUTOFMEMORY;
}

// Both interface types share one pointer slot in the union, so punkVal serves VT_DISPATCH too. An
// empty or null source succeeds with a null pointer; otherwise QueryInterface supplies the
// reference that out will own. The caller sets out.vt after success.
HRESULT toInterface(const VARIANT& source, VARTYPE vt, VARIANT& out) {
  if (source.vt == VT_EMPTY) {
    out.punkVal = nullptr;
    return S_OK;
  }
  if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  if (!source.punkVal) {
    out.punkVal = nullptr;
    return S_OK;
  }
  return source.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                        reinterpret_cast<void**>(&out.punkVal));
}

// Converts a plain, non-empty-target value; `out` receives an owned value of type vt.
HRESULT convert(const VARIANT& source, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out) {
  // Failing returns leave out as VT_EMPTY, so the caller has nothing to free.
  VariantInit(&out);
  if (source.vt == VT_NULL || (source.vt & VT_ARRAY) || source.vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    const HRESULT hr = toInterface(source, vt, out);
    if (SUCCEEDED(hr)) out.vt = vt;
    return hr;
  }
  if (source.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  if (source.vt == VT_DISPATCH) {
    // An object converts through its value property unless the caller forbids it.
    if (!source.pdispVal || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = source.pdispVal->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value,
                                         nullptr, nullptr);
    // Refusing objects and references limits the recursion below to one level. A failure of the
    // property call is reported as DISP_E_TYPEMISMATCH, whatever its own code was.
    if (FAILED(hr) || value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN || (value.vt & VT_BYREF)) {
      VariantClear(&value);
      return DISP_E_TYPEMISMATCH;
    }
    // The value already has the target type, so ownership moves to out by plain assignment.
    // Clearing value here would free what out now holds.
    if (value.vt == vt) {
      out = value;
      return S_OK;
    }
    hr = convert(value, lcid, flags, vt, out);
    VariantClear(&value);
    return hr;
  }

  HRESULT hr = S_OK;
  Number n;
  const auto number = [&]() { return numberOf(source, lcid, n); };
  switch (vt) {
    case VT_BSTR:
      hr = toText(source, lcid, flags, out.bstrVal);
      break;
    case VT_BOOL:
      hr = toBool(source, lcid, out.boolVal);
      break;
    case VT_DATE:
      // Text goes to parseDate alone; a bare number such as "2.5" is not taken as a day count.
      if (source.vt == VT_BSTR) {
        const auto date = variant_detail::parseDate(textOf(source.bstrVal));
        if (!date) return DISP_E_TYPEMISMATCH;
        out.date = *date;
        break;
      }
      if (FAILED(hr = number())) return hr;
      out.date = n.asReal();
      if (!(out.date >= variant_detail::kMinDate && out.date <= variant_detail::kMaxDate))
        return DISP_E_OVERFLOW;
      break;
    case VT_R4: {
      if (FAILED(hr = number())) return hr;
      const double value = n.asReal();
      // Tested while still a double, because casting a value outside float's range is undefined.
      // NaN and infinity fail the test too.
      if (!(std::fabs(value) <= FLT_MAX)) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(value);
      break;
    }
    case VT_R8:
      if (FAILED(hr = number())) return hr;
      out.dblVal = n.asReal();
      // Text such as "1e999" arrives here as infinity from parseNumber and is reported as an
      // overflow.
      if (!std::isfinite(out.dblVal)) return DISP_E_OVERFLOW;
      break;
    case VT_CY: {
      if (FAILED(hr = number())) return hr;
      // Whole numbers scale exactly; others go through a double.
      std::int64_t scaled = 0;
      if (n.kind == Number::Kind::Real) {
        // 2.5 becomes 25000; toInteger rounds any remaining fraction and catches overflow.
        hr = toInteger(Number::ofReal(n.r * 10000.0), scaled);
      } else if (n.kind == Number::Kind::Signed && n.s >= INT64_MIN / 10000 && n.s <= INT64_MAX / 10000) {
        // The limits were divided by 10000 before the comparison, so this product cannot overflow.
        // The largest whole amount accepted is 922337203685477.
        scaled = n.s * 10000;
      } else if (n.kind == Number::Kind::Unsigned && n.u <= INT64_MAX / 10000) {
        scaled = static_cast<std::int64_t>(n.u) * 10000;
      } else {
        hr = DISP_E_OVERFLOW;
      }
      out.cyVal.int64 = scaled;
      break;
    }
    case VT_I1: {
      // std::int8_t gives toIntegerFrom a signed type with known limits, whatever the compiler
      // makes of plain char.
      std::int8_t value = 0;
      if (SUCCEEDED(hr = number()) && SUCCEEDED(hr = toIntegerFrom(source, n, value)))
        out.cVal = static_cast<char>(value);
      break;
    }
    case VT_UI1:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.bVal);
      break;
    case VT_I2:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.iVal);
      break;
    case VT_UI2:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.uiVal);
      break;
    case VT_I4:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.lVal);
      break;
    case VT_INT:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.intVal);
      break;
    case VT_UI4:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.ulVal);
      break;
    case VT_UINT:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.uintVal);
      break;
    case VT_I8:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.llVal);
      break;
    case VT_UI8:
      if (SUCCEEDED(hr = number())) hr = toIntegerFrom(source, n, out.ullVal);
      break;
    default:
      // VT_ERROR and VT_DECIMAL only ever convert to themselves.
      return DISP_E_TYPEMISMATCH;
  }
  // A failed case may already have written to the union; the reset hands it back as VT_EMPTY.
  if (FAILED(hr)) {
    VariantInit(&out);
    return hr;
  }
  out.vt = vt;
  return S_OK;
}

// The first test refuses flags other than VT_ARRAY: VT_ARRAY | VT_I4 is 0x2003 and leaves 3 on
// both sides, while VT_BYREF | VT_I4 leaves 0x4003 against 3. An array target also needs an
// element type that a SAFEARRAY may hold.
bool isTargetType(VARTYPE vt) {
  return (vt & ~VT_ARRAY) == (vt & VT_TYPEMASK) &&
         ((vt & VT_ARRAY) ? variant_detail::elementSizeOf(vt & VT_TYPEMASK) != 0
                          : variant_detail::isConvertibleBaseType(vt));
}
}  // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  if (!variant_detail::isValidVariantType(pvarSrc->vt) || !isTargetType(vt)) return DISP_E_BADVARTYPE;
  // source only borrows from pvarSrc: it must not be cleared here, nor used once pvargDest has
  // been cleared.
  VARIANT source;
  HRESULT hr = variant_detail::borrowValue(*pvarSrc, source);
  if (FAILED(hr)) return hr;

  VARIANT result;
  VariantInit(&result);
  // Nothing to do when a variant is converted in place to the type it holds. A by-reference
  // variant does not match, as vt cannot carry VT_BYREF, and goes on to be replaced by its value.
  if (pvargDest == pvarSrc && pvarSrc->vt == vt) return S_OK;
  if (source.vt == vt) {
    hr = VariantCopy(&result, &source);
  } else if (vt == VT_EMPTY) {
    hr = S_OK;
  } else if (vt == VT_NULL) {
    hr = source.vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
    result.vt = VT_NULL;
  } else if (vt & VT_ARRAY) {
    // An array of exactly the target type was copied above; elements are not converted one by one.
    hr = DISP_E_TYPEMISMATCH;
  } else {
    hr = convert(source, lcid, wFlags, vt, result);
  }
  if (FAILED(hr)) return hr;
  // The source may be the destination: it is cleared only once the result exists.
  hr = VariantClear(pvargDest);
  // The destination could not be emptied, so the finished result is freed rather than leaked.
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *pvargDest = result;
  // The plain assignment passed ownership to pvargDest, so result must not be cleared afterwards.
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
