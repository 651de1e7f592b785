#pragma once
// Comparison of variants and BSTRs as automation defines it.

#include <string_view>

#include "platform/Variant.h"

constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;

constexpr ULONG NORM_IGNORECASE = 0x00000001;

// Compares two strings (a null BSTR equals the empty one); NORM_IGNORECASE in
// dwFlags compares without case. Answers a VARCMP_* value.
// The order behind VarBstrCmp, as -1, 0 or 1: letters compare without case
// first (so "apple" sorts before "Banana"), and only texts that are equal
// that way are ordered by case, lower case first; NORM_IGNORECASE stops there.
int compareText(std::u16string_view left, std::u16string_view right, ULONG dwFlags);
HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);
// Numbers (booleans, dates and VT_EMPTY as 0 included) compare by value across
// types, strings by VarBstrCmp (VT_EMPTY as the empty string); a number is
// less than a string. VT_NULL on either side answers VARCMP_NULL; other types
// (interfaces, arrays) answer DISP_E_TYPEMISMATCH.
HRESULT VarCmp(VARIANT* pvarLeft, VARIANT* pvarRight, LCID lcid, ULONG dwFlags);
