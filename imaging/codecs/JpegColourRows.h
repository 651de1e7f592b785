#pragma once
// Rows of red, green and blue bytes converted to the Y, Cb and Cr bytes the
// encoder codes: the buffer scan's conversion (color::RgbToCcir) of the full
// 32-bit values, rounded to their top byte, computed from tables of its
// per-component products so that the bytes are the same.

#include <array>
#include <cstddef>

#include "platform/Types.h"

namespace jpeg {

class JpegColourRows {
 public:
  JpegColourRows();
  void convert(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t count, BYTE* y, BYTE* cb,
               BYTE* cr) const;

 private:
  // Hi(v << 24, coefficient) for every byte v, one table per coefficient of RgbToCcir.
  std::array<std::array<DWORD, 256>, 9> products_{};
};

}  // namespace jpeg
