#pragma once
// Helpers shared by the VARIANT and SAFEARRAY calls: which type codes are
// valid where, how large a plain value is, and reading through VT_BYREF.

#include "platform/Variant.h"
#include "platform/VariantText.h"

namespace variant_detail {

// Bytes of one value of a base type that a SAFEARRAY may hold; 0 when it may not.
UINT elementSizeOf(VARTYPE base);
// A type code that a VARIANT may carry, with or without VT_ARRAY / VT_BYREF.
bool isValidVariantType(VARTYPE vt);
// A base type the conversions know (VT_EMPTY to VT_UINT, without VT_VARIANT).
bool isConvertibleBaseType(VARTYPE vt);

// A shallow VARIANT holding the value a by-reference variant points at
// (VT_BYREF | VT_VARIANT yields the inner variant, once). Nothing is copied or
// AddRef'd: the result borrows. A plain variant is returned as it is.
// Fails with E_INVALIDARG on a null reference or a reference to a reference.
HRESULT borrowValue(const VARIANT& source, VARIANT& value);

// The numeric value of a plain variant: numbers, dates, currency, VT_EMPTY as
// 0, booleans as 0 and -1, and text that parses in the locale. Anything else
// is DISP_E_TYPEMISMATCH.
HRESULT numberOf(const VARIANT& v, LCID lcid, Number& out);

}  // namespace variant_detail
