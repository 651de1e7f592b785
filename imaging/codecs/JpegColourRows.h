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

  // The coefficients of color::RgbToCcir, in the order the tables hold them.
  static constexpr DWORD kCoefficients[9] = {0x4C8B4395u, 0x9645A1CAu, 0x1D2F1A9Fu,   // Y
                                             0x2B2FEC56u, 0x54D013A9u, 0x80000000u,   // Cb
                                             0x80000000u, 0x6B2FEC56u, 0x14D013A9u};  // Cr

 private:
  // Hi(v << 24, coefficient) for every byte v, one table per coefficient of RgbToCcir.
  std::array<std::array<DWORD, 256>, 9> products_{};
};

}  // namespace jpeg
