#pragma once
// The 16-bit check value of the settings INI file: the bytes, each XORed with
// its position modulo 256, plus the check value sum to 0 modulo 65536.

#include <cstddef>

#include "platform/Types.h"

USHORT variableChecksum(const BYTE* pData, std::size_t length);
