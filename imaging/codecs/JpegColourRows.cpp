/*
 * Turns each pixel into Y, Cb and Cr by adding and subtracting entries of nine 256-entry product
 * tables, which the constructor fills once so that the row loop needs no multiplication.
 */
#include "imaging/codecs/JpegColourRows.h"

#include <algorithm>

#include "imaging/core/ColorModel.h"

namespace jpeg {

namespace {

inline DWORD saturatingAdd(DWORD a, DWORD b) { return a > color::kFull - b ? color::kFull : a + b; }
inline DWORD flooredSub(DWORD a, DWORD b) { return a > b ? a - b : 0; }
// The sum is widened to 64 bits because a value from 0xFF800000 up would wrap to 0 in 32; here it
// gives 256, which the minimum brings back to 255.
inline BYTE topByteRounded(DWORD v) {
  return static_cast<BYTE>(std::min<ULONGLONG>(255, (static_cast<ULONGLONG>(v) + 0x800000) >> 24));
}

}  // namespace

JpegColourRows::JpegColourRows() {
  for (std::size_t k = 0; k < 9; ++k)
    for (DWORD v = 0; v < 256; ++v) products_[k][v] = color::Hi(v << 24, kCoefficients[k]);
}

void JpegColourRows::convert(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t count, BYTE* y,
                             BYTE* cb, BYTE* cr) const {
  const auto& p = products_;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE r = red[i], g = green[i], b = blue[i];
    y[i] = topByteRounded(saturatingAdd(saturatingAdd(p[0][r], p[1][g]), p[2][b]));
    cb[i] = topByteRounded(saturatingAdd(flooredSub(flooredSub(color::kHalf, p[3][r]), p[4][g]), p[5][b]));
    cr[i] = topByteRounded(flooredSub(flooredSub(color::kHalf + p[6][r], p[7][g]), p[8][b]));
  }
}

}  // namespace jpeg
