/*
 * Holds the plain row widening and the sets that pair the plain kernels with their AVX2
 * counterparts.
 */
#include "imaging/codecs/JpegDecodeKernels.h"

#include <algorithm>

namespace jpeg {

void widenRowPlain(const std::uint8_t* in, BYTE* out, int width, int factor) {
  if (factor == 1) {
    std::copy(in, in + width, out);
  } else if (factor == 2) {
    int x = 0;
    for (; x + 1 < width; x += 2) out[x] = out[x + 1] = in[x / 2];
    // An odd width leaves one pixel: for 5, in[0] and in[1] are written twice and in[2] once.
    if (x < width) out[x] = in[x / 2];
  } else {
    for (int x = 0; x < width; ++x) out[x] = in[x / factor];
  }
}

const imaging::KernelSets<DecodeKernels>& DecodeKernels::Sets() {
  static constexpr DecodeKernels kPlain{jpeg::inverseDct, widenRowPlain}, kAvx2{inverseDctAvx2, widenRowAvx2};
  static constexpr imaging::KernelSets<DecodeKernels> kSets{kPlain, nullptr, &kAvx2};
  return kSets;
}

}  // namespace jpeg
