#pragma once
// The build date of a map file: four BCD bytes {century, year, month, day}
// written as "5 Aug 2007".

#include <string>

#include "platform/HResult.h"

// E_POINTER for a null argument, E_FAIL for a month byte that names no month.
HRESULT FormatBcdDate(const BYTE* date, std::u16string* out);
