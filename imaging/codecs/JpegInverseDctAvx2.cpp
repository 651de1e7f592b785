// The inverse AAN transform of JpegDct.cpp on AVX2: one block row (eight
// floats) per register, the same operations in the same order, so the bytes
// are the plain transform's.

#include <immintrin.h>

#include <cstring>

#include "imaging/codecs/JpegDecodeKernels.h"
#include "imaging/codecs/JpegTransposeAvx2.h"
#include "imaging/codecs/VectorTarget.h"

namespace jpeg {

namespace {

// One 8-point pass over eight lines at once: v[i] holds the i-th value of
// every line.
QRN_AVX2 inline void inversePass8(__m256* v) {
  const __m256 tmp0 = v[0], tmp1 = v[2], tmp2 = v[4], tmp3 = v[6];
  const __m256 tmp10 = _mm256_add_ps(tmp0, tmp2), tmp11 = _mm256_sub_ps(tmp0, tmp2);
  const __m256 tmp13 = _mm256_add_ps(tmp1, tmp3);
  const __m256 tmp12 =
      _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(tmp1, tmp3), _mm256_set1_ps(1.414213562f)), tmp13);
  const __m256 e0 = _mm256_add_ps(tmp10, tmp13), e3 = _mm256_sub_ps(tmp10, tmp13);
  const __m256 e1 = _mm256_add_ps(tmp11, tmp12), e2 = _mm256_sub_ps(tmp11, tmp12);

  const __m256 t4 = v[1], t5 = v[3], t6 = v[5], t7 = v[7];
  const __m256 z13 = _mm256_add_ps(t6, t5), z10 = _mm256_sub_ps(t6, t5);
  const __m256 z11 = _mm256_add_ps(t4, t7), z12 = _mm256_sub_ps(t4, t7);
  const __m256 o7 = _mm256_add_ps(z11, z13);
  const __m256 o11 = _mm256_mul_ps(_mm256_sub_ps(z11, z13), _mm256_set1_ps(1.414213562f));
  const __m256 z5 = _mm256_mul_ps(_mm256_add_ps(z10, z12), _mm256_set1_ps(1.847759065f));
  const __m256 o10 = _mm256_sub_ps(z5, _mm256_mul_ps(z12, _mm256_set1_ps(1.082392200f)));
  const __m256 o12 = _mm256_sub_ps(z5, _mm256_mul_ps(z10, _mm256_set1_ps(2.613125930f)));
  const __m256 o6 = _mm256_sub_ps(o12, o7);
  const __m256 o5 = _mm256_sub_ps(o11, o6);
  const __m256 o4 = _mm256_sub_ps(o10, o5);

  v[0] = _mm256_add_ps(e0, o7);
  v[7] = _mm256_sub_ps(e0, o7);
  v[1] = _mm256_add_ps(e1, o6);
  v[6] = _mm256_sub_ps(e1, o6);
  v[2] = _mm256_add_ps(e2, o5);
  v[5] = _mm256_sub_ps(e2, o5);
  v[3] = _mm256_add_ps(e3, o4);
  v[4] = _mm256_sub_ps(e3, o4);
}

// Eight times a sample to the sample: scaled, level-shifted, clamped to
// [0, 255] and truncated, as toSample in JpegDct.cpp.
QRN_AVX2 inline __m256i toSamples(__m256 v) {
  __m256 s = _mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(0.125f)), _mm256_set1_ps(128.5f));
  s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(s);
}

QRN_AVX2 inline void store8(std::uint8_t* out, __m128i bytes) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
}

}  // namespace

QRN_AVX2 void inverseDctAvx2(const std::int16_t* coefficients, const DctMultipliers& multipliers,
                             std::uint8_t* out, std::ptrdiff_t stride) {
  const __m256i* rows = reinterpret_cast<const __m256i*>(coefficients);
  const __m256i r01 = _mm256_loadu_si256(rows), r23 = _mm256_loadu_si256(rows + 1);
  const __m256i r45 = _mm256_loadu_si256(rows + 2), r67 = _mm256_loadu_si256(rows + 3);
  // Everything but the first coefficient zero: one value fills the block.
  const __m256i acMask = _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i ac =
      _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(r01, acMask), r23), _mm256_or_si256(r45, r67));
  if (_mm256_testz_si256(ac, ac)) {
    const __m256i v = toSamples(_mm256_set1_ps(static_cast<float>(coefficients[0]) * multipliers[0]));
    const std::uint8_t sample = static_cast<std::uint8_t>(_mm256_cvtsi256_si32(v));
    for (int row = 0; row < 8; ++row) std::memset(out + row * stride, sample, 8);
    return;
  }
  __m256 v[8];
  const __m256i halves[4] = {r01, r23, r45, r67};
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(halves[i]))),
                             _mm256_loadu_ps(multipliers.data() + 16 * i));
    v[2 * i + 1] =
        _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(halves[i], 1))),
                      _mm256_loadu_ps(multipliers.data() + 16 * i + 8));
  }
  inversePass8(v);  // columns: register i is row i of every column
  transpose8x8(v);
  inversePass8(v);  // rows: register i is column i of every row
  transpose8x8(v);
  for (int row = 0; row < 8; row += 4) {
    const __m256i a = _mm256_packs_epi32(toSamples(v[row]), toSamples(v[row + 1]));
    const __m256i b = _mm256_packs_epi32(toSamples(v[row + 2]), toSamples(v[row + 3]));
    // Bytes: rows r..r+3 columns 0-3, then the same rows' columns 4-7.
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    const __m128i lo = _mm256_castsi256_si128(bytes), hi = _mm256_extracti128_si256(bytes, 1);
    store8(out + row * stride, lo);
    store8(out + (row + 1) * stride, _mm_unpackhi_epi64(lo, lo));
    store8(out + (row + 2) * stride, hi);
    store8(out + (row + 3) * stride, _mm_unpackhi_epi64(hi, hi));
  }
}

}  // namespace jpeg
