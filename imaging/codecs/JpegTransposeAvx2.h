#pragma once
// Transposes an 8 x 8 block of floats held as eight rows of one register each,
// so that both passes of the vector transforms run on whole registers.

#include <immintrin.h>

#include "imaging/codecs/VectorTarget.h"

namespace jpeg {

QRN_AVX2 inline void transpose8x8(__m256* rows) {
  const __m256 a0 = _mm256_unpacklo_ps(rows[0], rows[1]), a1 = _mm256_unpackhi_ps(rows[0], rows[1]);
  const __m256 a2 = _mm256_unpacklo_ps(rows[2], rows[3]), a3 = _mm256_unpackhi_ps(rows[2], rows[3]);
  const __m256 a4 = _mm256_unpacklo_ps(rows[4], rows[5]), a5 = _mm256_unpackhi_ps(rows[4], rows[5]);
  const __m256 a6 = _mm256_unpacklo_ps(rows[6], rows[7]), a7 = _mm256_unpackhi_ps(rows[6], rows[7]);
  const __m256 b0 = _mm256_shuffle_ps(a0, a2, 0x44), b1 = _mm256_shuffle_ps(a0, a2, 0xEE);
  const __m256 b2 = _mm256_shuffle_ps(a1, a3, 0x44), b3 = _mm256_shuffle_ps(a1, a3, 0xEE);
  const __m256 b4 = _mm256_shuffle_ps(a4, a6, 0x44), b5 = _mm256_shuffle_ps(a4, a6, 0xEE);
  const __m256 b6 = _mm256_shuffle_ps(a5, a7, 0x44), b7 = _mm256_shuffle_ps(a5, a7, 0xEE);
  rows[0] = _mm256_permute2f128_ps(b0, b4, 0x20);
  rows[1] = _mm256_permute2f128_ps(b1, b5, 0x20);
  rows[2] = _mm256_permute2f128_ps(b2, b6, 0x20);
  rows[3] = _mm256_permute2f128_ps(b3, b7, 0x20);
  rows[4] = _mm256_permute2f128_ps(b0, b4, 0x31);
  rows[5] = _mm256_permute2f128_ps(b1, b5, 0x31);
  rows[6] = _mm256_permute2f128_ps(b2, b6, 0x31);
  rows[7] = _mm256_permute2f128_ps(b3, b7, 0x31);
}

}  // namespace jpeg
