/*
 * Pairs the plain kernels with their AVX2 counterparts in one constant table, so the encoder calls
 * the transform, colour conversion and downsampling through function pointers without knowing
 * which set it holds.
 */
#include "imaging/codecs/JpegEncodeKernels.h"

#include "imaging/codecs/JpegTables.h"

namespace jpeg {

std::uint64_t forwardDctZigzag(const std::uint8_t* samples, std::ptrdiff_t stride,
                               const DctMultipliers& multipliers, std::int16_t* zigzag) {
  std::int16_t natural[64];
  forwardDct(samples, stride, multipliers, natural);
  std::uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) {
    zigzag[k] = natural[kZigzag[k]];
    // A set bit k lets codeBlock jump straight to coefficient k instead of testing every position;
    // bit 0 is the DC value.
    mask |= static_cast<std::uint64_t>(zigzag[k] != 0) << k;
  }
  return mask;
}

void convertRgbRows(const JpegColourRows& tables, const BYTE* red, const BYTE* green, const BYTE* blue,
                    std::size_t count, BYTE* y, BYTE* cb, BYTE* cr) {
  tables.convert(red, green, blue, count, y, cb, cr);
}

const imaging::KernelSets<EncodeKernels>& EncodeKernels::Sets() {
  static constexpr EncodeKernels kPlain{jpeg::forwardDctZigzag, convertRgbRows, jpeg::downsample2x2},
      kAvx2{forwardDctZigzagAvx2, convertRgbRowsAvx2, downsample2x2Avx2};
  static constexpr imaging::KernelSets<EncodeKernels> kSets{kPlain, nullptr, &kAvx2};
  return kSets;
}

}  // namespace jpeg
