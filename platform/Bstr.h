#pragma once
// Length-prefixed wide strings as automation passes them. A BSTR points at the
// first UTF-16 unit; the 32-bit byte count sits just before it and a NUL unit
// follows the text. A null BSTR is a valid empty string for every call here.

#include "platform/Types.h"

// A copy of the NUL-terminated text; null text gives null.
BSTR SysAllocString(const OLECHAR* psz);
// `cch` units copied from `pch`, or left zeroed when `pch` is null. Text may hold NULs.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
// `cb` bytes copied from `psz` (zeroed when null); odd byte counts are kept exactly.
BSTR SysAllocStringByteLen(const char* psz, UINT cb);
// Replace *pbstr by a new copy; answers TRUE on success and leaves *pbstr untouched on failure.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch);
void SysFreeString(BSTR bstr);
// Length in UTF-16 units (byte count / 2, rounded down); 0 for null.
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
