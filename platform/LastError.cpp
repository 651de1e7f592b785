/*
 * Keeps one error code per thread, zero until first set.
 */
#include "platform/LastError.h"

namespace {
thread_local DWORD lastError = 0;
}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }
