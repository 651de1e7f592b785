#include "server/fancontrol/ThermVariant.h"

#include <charconv>
#include <cmath>

#include "platform/Locale.h"
#include "platform/VarCompare.h"

namespace therm_variant {

HRESULT changeType(VARIANT& value, VARTYPE type, USHORT flags) {
  const LCID locale = type == VT_BSTR ? LOCALE_INVARIANT : LOCALE_USER_DEFAULT;
  return VariantChangeTypeEx(&value, &value, locale, flags, type);
}

HRESULT convertedCopy(const VARIANT& source, VARTYPE type, CComVariant& converted, USHORT flags) {
  HRESULT hr = converted.Copy(&source);
  if (FAILED(hr)) return hr;
  return changeType(converted, type, flags);
}

bool equal(const VARIANT& left, const VARIANT& right) {
  if (left.vt == VT_NULL && right.vt == VT_NULL) return true;
  if (left.vt != right.vt) return false;
  return VarCmp(const_cast<VARIANT*>(&left), const_cast<VARIANT*>(&right), LOCALE_USER_DEFAULT, 0) ==
         VARCMP_EQ;
}

bool isFractionalType(VARTYPE type) {
  return type == VT_R4 || type == VT_R8 || type == VT_CY || type == VT_DECIMAL;
}

namespace {

// The shortest fixed-point form that reads back as the same value.
template <typename Real>
bool fixedText(Real value, std::u16string& text) {
  if (!std::isfinite(value)) return false;
  if (value == 0) value = 0;  // no "-0"
  char digits[400];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  if (error != std::errc()) return false;
  text.assign(digits, end);
  return true;
}

bool isIntegerType(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool plainDecimalText(const VARIANT& number, std::u16string& text) {
  if (number.vt == VT_R4) return fixedText(number.fltVal, text);
  CComVariant converted;
  if (isIntegerType(number.vt)) {
    // An integer's text has neither a point nor an exponent in any locale.
    if (FAILED(convertedCopy(number, VT_BSTR, converted))) return false;
    text.assign(converted.bstrVal, SysStringLen(converted.bstrVal));
    return true;
  }
  if (!isFractionalType(number.vt) || FAILED(convertedCopy(number, VT_R8, converted))) return false;
  return fixedText(converted.dblVal, text);
}

}  // namespace therm_variant
