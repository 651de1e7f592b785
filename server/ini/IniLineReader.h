#pragma once
// Cuts the bytes of an INI file into the pieces the parser classifies: at most
// maxLength characters each, up to and including a line end. A CR before an LF
// is dropped, so a line end always reads as a single LF; a longer line comes in
// several pieces, only the last with the line end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/ByteCursor.h"

class IniLineReader {
 public:
  IniLineReader(std::span<const std::uint8_t> bytes, std::size_t maxLength)
      : cursor_(bytes), maxLength_(maxLength) {}

  // False once the bytes are used up.
  bool Next(std::string& piece);

 private:
  ByteCursor cursor_;
  std::size_t maxLength_;
};
