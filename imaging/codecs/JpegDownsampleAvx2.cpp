// 2 x 2 downsampling of a pair of rows with AVX2, 32 outputs at a time:
// pair sums in 16 bits, (sum + 2) / 4 as the plain loop.
#include <immintrin.h>

#include "imaging/codecs/JpegEncodeKernels.h"
#include "imaging/codecs/VectorTarget.h"

namespace jpeg {

namespace {

// Sixteen rounded means of the 2 x 2 squares at top[at..] and bottom[at..], in 16 bits.
QRN_AVX2 inline __m256i means16(const std::uint8_t* top, const std::uint8_t* bottom) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
  const __m256i s = _mm256_add_epi16(_mm256_maddubs_epi16(t, ones), _mm256_maddubs_epi16(b, ones));
  return _mm256_srli_epi16(_mm256_add_epi16(s, _mm256_set1_epi16(2)), 2);
}

}  // namespace

QRN_AVX2 void downsample2x2Avx2(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t count,
                                std::uint8_t* out) {
  std::size_t x = 0;
  for (; x + 32 <= count; x += 32) {
    const __m256i packed = _mm256_packus_epi16(means16(top + 2 * x, bottom + 2 * x),
                                               means16(top + 2 * x + 32, bottom + 2 * x + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  downsample2x2(top + 2 * x, bottom + 2 * x, count - x, out + x);
}

}  // namespace jpeg
