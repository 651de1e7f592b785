#pragma once
// Reading helpers of the legacy map file: 8-bit strings and section words.

#include <string>

#include "platform/ByteCursor.h"
#include "platform/HResult.h"

// An 8-bit string ending with its NUL, at most 256 bytes; reading goes on
// right after the NUL (or after 256 bytes without one).
bool readLegacyString(ByteCursor& in, std::u16string& out);
// The raw bytes of such a string, without its NUL.
bool readLegacyBytes(ByteCursor& in, std::string& out);
