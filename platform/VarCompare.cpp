/*
 * Orders variants and strings in two steps: helpers work out -1, 0 or 1, and verdict turns that
 * into a VARCMP value. VarCmp first strips references, then settles nulls, then text, and compares
 * as numbers only what remains. All string comparisons, including those against VT_EMPTY, end in
 * compareText.
 */
#include "platform/VarCompare.h"

#include "platform/Bstr.h"
#include "platform/TextCase.h"
#include "platform/VariantAccess.h"
#include "platform/VariantText.h"

namespace {
using variant_detail::Number;

int sign(long long difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

// The length comes from the BSTR itself, not from a terminator, so embedded null characters take
// part in the comparison.
std::u16string_view textOf(BSTR text) { return {text ? text : u"", SysStringLen(text)}; }

bool isNumeric(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_BOOL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
      return true;
    default:
      return false;
  }
}

// Compares by value across kinds. Integers go through double only when the other side is Real,
// because a double cannot hold every 64-bit integer exactly.
int compareNumbers(const Number& a, const Number& b) {
  using Kind = Number::Kind;
  if (a.kind == Kind::Real || b.kind == Kind::Real) {
    const double x = a.asReal(), y = b.asReal();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.kind == Kind::Signed && b.kind == Kind::Signed) return a.s < b.s ? -1 : a.s > b.s ? 1 : 0;
  if (a.kind == Kind::Unsigned && b.kind == Kind::Unsigned) return a.u < b.u ? -1 : a.u > b.u ? 1 : 0;
  // A negative number is below any unsigned one. Converting it to unsigned would turn -1 into the
  // largest value, so the sign is settled first; otherwise the swapped call handles the pair and
  // its answer is negated.
  if (a.kind == Kind::Signed) return a.s < 0 ? -1 : -compareNumbers(b, a);
  if (b.s < 0) return 1;
  const auto y = static_cast<std::uint64_t>(b.s);
  return a.u < y ? -1 : a.u > y ? 1 : 0;
}

HRESULT verdict(int order) { return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ; }
}  // namespace

int compareText(std::u16string_view left, std::u16string_view right, ULONG dwFlags) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t a = lowerCaseOf(left[i]), b = lowerCaseOf(right[i]);
    if (a != b) return sign(static_cast<long long>(a) - b);
  }
  // When one text is the start of the other, the shorter comes first: "app" before "apple". Past
  // this line both lengths are equal.
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  if (dwFlags & NORM_IGNORECASE) return 0;
  for (std::size_t i = 0; i < common; ++i) {
    // Here the texts differ by case at most, and the first differing unit decides: "apple" against
    // "Apple" gives -1.
    if (left[i] != right[i]) return lowerCaseOf(left[i]) == left[i] ? -1 : 1;
  }
  return 0;
}

HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID, ULONG dwFlags) {
  return verdict(compareText(textOf(bstrLeft), textOf(bstrRight), dwFlags));
}

HRESULT VarCmp(VARIANT* pvarLeft, VARIANT* pvarRight, LCID lcid, ULONG dwFlags) {
  if (!pvarLeft || !pvarRight) return E_INVALIDARG;
  // These are borrowed views of the arguments and own nothing, so no path clears them.
  VARIANT left, right;
  HRESULT hr = variant_detail::borrowValue(*pvarLeft, left);
  if (SUCCEEDED(hr)) hr = variant_detail::borrowValue(*pvarRight, right);
  if (FAILED(hr)) return hr;
  // Must come before the text branch, so that VT_NULL against a string answers VARCMP_NULL and not
  // a type mismatch.
  if (left.vt == VT_NULL || right.vt == VT_NULL) return VARCMP_NULL;
  const bool leftText = left.vt == VT_BSTR, rightText = right.vt == VT_BSTR;
  if (leftText || rightText) {
    if (leftText && rightText) return VarBstrCmp(left.bstrVal, right.bstrVal, lcid, dwFlags);
    const VARIANT& other = leftText ? right : left;
    if (other.vt == VT_EMPTY)
      return verdict(compareText(leftText ? textOf(left.bstrVal) : u"",
                                 rightText ? textOf(right.bstrVal) : u"", dwFlags));
    if (!isNumeric(other.vt)) return DISP_E_TYPEMISMATCH;
    // The text is not parsed: the string "1" is greater than the number 100.
    return leftText ? VARCMP_GT : VARCMP_LT;  // a number sorts before any text
  }
  if (!isNumeric(left.vt) || !isNumeric(right.vt)) return DISP_E_TYPEMISMATCH;
  Number a, b;
  if (FAILED(hr = variant_detail::numberOf(left, lcid, a)) ||
      FAILED(hr = variant_detail::numberOf(right, lcid, b)))
    return hr;
  return verdict(compareNumbers(a, b));
}
