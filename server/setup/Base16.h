#pragma once
// The letter form in which the settings INI file carries binary data: each
// byte becomes two letters "A" to "P", high four bits first (0x3C is "DM").

#include <cstddef>

#include "platform/Types.h"

class CBase16 {
 public:
  // Writes 2 * length letters (no terminator) when they fit in bufferSize;
  // answers 1, else 0 with nothing written. *pTextLength gets 2 * length.
  BOOL Encode(const BYTE* pData, std::size_t length, char* pText, std::size_t bufferSize,
              std::size_t* pTextLength) const;
  // Accepts only a non-empty text of even length made of "A" to "P"; answers
  // 1 with one byte per pair when they fit in bufferSize, else 0.
  BOOL Decode(const char* pText, std::size_t length, BYTE* pData, std::size_t bufferSize,
              std::size_t* pByteCount) const;
};
