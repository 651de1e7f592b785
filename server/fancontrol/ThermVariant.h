#pragma once
// The VARIANT conversions and comparisons of the fan-control model. Text is
// read in the user's locale, as a client typed it; a value turned into text
// always uses "." and no grouping, because that text reaches the DOS tool.

#include <string>

#include "platform/ComVariant.h"
#include "platform/Variant.h"

namespace therm_variant {

// Converts `value` in place to `type`; the value is unchanged on failure.
HRESULT changeType(VARIANT& value, VARTYPE type, USHORT flags = 0);
// A converted copy of `source` in `converted` (cleared first).
HRESULT convertedCopy(const VARIANT& source, VARTYPE type, CComVariant& converted, USHORT flags = 0);
// Both VT_NULL, or the same type and equal values.
bool equal(const VARIANT& left, const VARIANT& right);
// A floating-point type, whose value a range setting keeps as an integer.
bool isFractionalType(VARTYPE type);
// A number in plain decimal: its digits, "." before a fraction, no exponent
// and no grouping, as every number turned into text here. False for a value
// that is no finite number.
bool plainDecimalText(const VARIANT& number, std::u16string& text);

}  // namespace therm_variant
