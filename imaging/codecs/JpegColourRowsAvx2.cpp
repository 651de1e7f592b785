// RGB rows to Y, Cb, Cr bytes with AVX2, 16 pixels at a time, with
// JpegColourRows' integer arithmetic. Each table product Hi(v << 24, c) is
// floor(v * c / 256) = v * (c >> 8) + floor(v * (c & 255) / 256). The
// saturating and flooring steps of the plain conversion never act (the Y
// coefficients sum to below 2^32, each pair subtracted to below one half),
// so plain 32-bit sums give its values; the test of every colour holds
// that.
#include <immintrin.h>

#include "imaging/codecs/JpegEncodeKernels.h"
#include "imaging/codecs/VectorTarget.h"

namespace jpeg {

namespace {

using C = JpegColourRows;

template <DWORD coefficient>
QRN_AVX2 inline __m256i product(__m256i v) {
  if constexpr (coefficient == 0x80000000u) {
    return _mm256_slli_epi32(v, 23);
  } else {
    const __m256i high = _mm256_mullo_epi32(v, _mm256_set1_epi32(static_cast<int>(coefficient >> 8)));
    const __m256i low = _mm256_madd_epi16(v, _mm256_set1_epi32(static_cast<int>(coefficient & 0xFF)));
    return _mm256_add_epi32(high, _mm256_srli_epi32(low, 8));
  }
}

// The top byte of v rounded, (v + 2^23) >> 24 without leaving 32 bits: 256 for the largest values.
QRN_AVX2 inline __m256i topByte(__m256i v) {
  return _mm256_add_epi32(_mm256_srli_epi32(v, 24),
                          _mm256_and_si256(_mm256_srli_epi32(v, 23), _mm256_set1_epi32(1)));
}

struct Pixels8 {
  __m256i y, cb, cr;
};

QRN_AVX2 inline Pixels8 convert8(const BYTE* red, const BYTE* green, const BYTE* blue) {
  const __m256i r = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(red)));
  const __m256i g = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(green)));
  const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(blue)));
  const __m256i half = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i y =
      _mm256_add_epi32(_mm256_add_epi32(product<C::kCoefficients[0]>(r), product<C::kCoefficients[1]>(g)),
                       product<C::kCoefficients[2]>(b));
  const __m256i cb =
      _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(half, product<C::kCoefficients[3]>(r)),
                                        product<C::kCoefficients[4]>(g)),
                       product<C::kCoefficients[5]>(b));
  const __m256i cr =
      _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(half, product<C::kCoefficients[6]>(r)),
                                        product<C::kCoefficients[7]>(g)),
                       product<C::kCoefficients[8]>(b));
  return {topByte(y), topByte(cb), topByte(cr)};
}

// Sixteen values of at most 256 in two vectors to bytes in order, 256 saturating to 255.
QRN_AVX2 inline void store16(__m256i low, __m256i high, BYTE* out) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
}

}  // namespace

QRN_AVX2 void convertRgbRowsAvx2(const JpegColourRows& tables, const BYTE* red, const BYTE* green,
                                 const BYTE* blue, std::size_t count, BYTE* y, BYTE* cb, BYTE* cr) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const Pixels8 a = convert8(red + i, green + i, blue + i);
    const Pixels8 b = convert8(red + i + 8, green + i + 8, blue + i + 8);
    store16(a.y, b.y, y + i);
    store16(a.cb, b.cb, cb + i);
    store16(a.cr, b.cr, cr + i);
  }
  tables.convert(red + i, green + i, blue + i, count - i, y + i, cb + i, cr + i);
}

}  // namespace jpeg
