#pragma once
// The calling thread's last error, as the platform keeps it: a call that fails
// records its (Win32) error number here for the caller to ask.

#include "platform/Types.h"

DWORD GetLastError();
void SetLastError(DWORD error);

// The codes of a file that could not be written, which callers tell apart from
// a refusal of what was to be written.
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_DISK_FULL = 112;
