// A row of half-width chroma widened to full width on AVX2: every sample
// written twice, 32 samples (64 pixels) a step; the same bytes as widenRowPlain.

#include <immintrin.h>

#include "imaging/codecs/JpegDecodeKernels.h"
#include "imaging/codecs/VectorTarget.h"

namespace jpeg {

namespace {

QRN_AVX2 void widenRowTwiceAvx2(const std::uint8_t* in, BYTE* out, int width) {
  int x = 0;
  for (; x + 64 <= width; x += 64) {
    // Quarters 0 2 1 3, so that the in-lane unpacks give samples 0-15 and 16-31 in order.
    const __m256i v =
        _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x / 2)), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_unpacklo_epi8(v, v));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 32), _mm256_unpackhi_epi8(v, v));
  }
  widenRowPlain(in + x / 2, out + x, width - x, 2);
}

}  // namespace

void widenRowAvx2(const std::uint8_t* in, BYTE* out, int width, int factor) {
  if (factor == 2)
    widenRowTwiceAvx2(in, out, width);
  else
    widenRowPlain(in, out, width, factor);
}

}  // namespace jpeg
