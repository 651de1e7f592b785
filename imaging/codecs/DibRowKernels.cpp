// Plain row shuffles between bitmap pixels and planes, and the sets of row kernels.
#include "imaging/codecs/DibRowKernels.h"

#include <bit>
#include <cstring>

namespace dib {

namespace {

void SplitBgr24(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b) {
  std::size_t x = 0;
  // Four pixels at a time: three 32-bit words in, one word to each plane
  // (the shifts take the bytes in the order a little-endian load holds them).
  for (; std::endian::native == std::endian::little && x + 4 <= width; x += 4, row += 12) {
    DWORD w[3];
    std::memcpy(w, row, 12);
    const DWORD blue = (w[0] & 0xFF) | (w[0] >> 16 & 0xFF00) | (w[1] & 0xFF0000) | (w[2] << 16 & 0xFF000000u);
    const DWORD green =
        (w[0] >> 8 & 0xFF) | (w[1] << 8 & 0xFF00) | (w[1] >> 8 & 0xFF0000) | (w[2] << 8 & 0xFF000000u);
    const DWORD red = (w[0] >> 16 & 0xFF) | (w[1] & 0xFF00) | (w[2] << 16 & 0xFF0000) | (w[2] & 0xFF000000u);
    std::memcpy(b + x, &blue, 4);
    std::memcpy(g + x, &green, 4);
    std::memcpy(r + x, &red, 4);
  }
  for (; x < width; ++x, row += 3) {
    b[x] = row[0];
    g[x] = row[1];
    r[x] = row[2];
  }
}

void SplitBgra32(const BYTE* row, std::size_t width, BYTE* r, BYTE* g, BYTE* b, BYTE* overlay) {
  for (std::size_t x = 0; x < width; ++x, row += 4) {
    b[x] = row[0];
    g[x] = row[1];
    r[x] = row[2];
    if (overlay) overlay[x] = static_cast<BYTE>(255 - row[3]);
  }
}

void MergeBgr24(const BYTE* red, const BYTE* green, const BYTE* blue, std::size_t width, BYTE* row) {
  for (std::size_t x = 0; x < width; ++x, row += 3) {
    row[0] = blue[x];
    row[1] = green[x];
    row[2] = red[x];
  }
}

}  // namespace

const imaging::KernelSets<RowKernels>& RowKernels::Sets() {
  static constexpr RowKernels kPlain{SplitBgr24, SplitBgra32, MergeBgr24};
#if defined(__x86_64__) || defined(__i386__)
  static constexpr imaging::KernelSets<RowKernels> kSets{kPlain, &kSsse3RowKernels, &kAvx2RowKernels};
#else
  static constexpr imaging::KernelSets<RowKernels> kSets{kPlain, nullptr, nullptr};
#endif
  return kSets;
}

}  // namespace dib
