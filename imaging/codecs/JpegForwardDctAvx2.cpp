// The forward AAN transform and quantisation of one 8 x 8 block with AVX2,
// eight lanes at a time: forwardDct's operations in its order (no fused
// multiply-add), so the coefficients are its bytes; then zig-zag order and
// the mask of non-zero coefficients.
#include <immintrin.h>

#include "imaging/codecs/JpegEncodeKernels.h"
#include "imaging/codecs/JpegTables.h"

namespace jpeg {

namespace {

#define QRN_AVX2 __attribute__((target("avx2")))

QRN_AVX2 inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
QRN_AVX2 inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
QRN_AVX2 inline __m256 mul(__m256 a, float b) { return _mm256_mul_ps(a, _mm256_set1_ps(b)); }

// forwardPass over d[0..7], one independent transform per lane.
QRN_AVX2 inline void forwardPass(__m256* d) {
  const __m256 tmp0 = add(d[0], d[7]), tmp7 = sub(d[0], d[7]);
  const __m256 tmp1 = add(d[1], d[6]), tmp6 = sub(d[1], d[6]);
  const __m256 tmp2 = add(d[2], d[5]), tmp5 = sub(d[2], d[5]);
  const __m256 tmp3 = add(d[3], d[4]), tmp4 = sub(d[3], d[4]);

  const __m256 tmp10 = add(tmp0, tmp3), tmp13 = sub(tmp0, tmp3), tmp11 = add(tmp1, tmp2), tmp12 = sub(tmp1, tmp2);
  d[0] = add(tmp10, tmp11);
  d[4] = sub(tmp10, tmp11);
  const __m256 z1 = mul(add(tmp12, tmp13), 0.707106781f);
  d[2] = add(tmp13, z1);
  d[6] = sub(tmp13, z1);

  const __m256 o10 = add(tmp4, tmp5), o11 = add(tmp5, tmp6), o12 = add(tmp6, tmp7);
  const __m256 z5 = mul(sub(o10, o12), 0.382683433f);
  const __m256 z2 = add(mul(o10, 0.541196100f), z5);
  const __m256 z4 = add(mul(o12, 1.306562965f), z5);
  const __m256 z3 = mul(o11, 0.707106781f);
  const __m256 z11 = add(tmp7, z3), z13 = sub(tmp7, z3);
  d[5] = add(z13, z2);
  d[3] = sub(z13, z2);
  d[1] = add(z11, z4);
  d[7] = sub(z11, z4);
}

QRN_AVX2 inline void transpose(__m256* r) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
  r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
  r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
  r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
  r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
  r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
  r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
  r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// Two rows of eight 32-bit values to sixteen 16-bit ones in order.
QRN_AVX2 inline __m256i pack(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

// Bits of the non-zero values among 32 16-bit ones, in order.
QRN_AVX2 inline std::uint32_t nonZero(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bytes = _mm256_permute4x64_epi64(
      _mm256_packs_epi16(_mm256_cmpeq_epi16(a, zero), _mm256_cmpeq_epi16(b, zero)), 0xD8);
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

}  // namespace

QRN_AVX2 std::uint64_t forwardDctZigzagAvx2(const std::uint8_t* samples, std::ptrdiff_t stride,
                                            const DctMultipliers& multipliers, std::int16_t* zigzag) {
  __m256 r[8];
  const __m256 level = _mm256_set1_ps(128.0f);
  for (int row = 0; row < 8; ++row) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + row * stride));
    r[row] = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), level);
  }
  // The row passes run down the columns of the transposed block; the column
  // passes across the rows of the block turned back.
  transpose(r);
  forwardPass(r);
  transpose(r);
  forwardPass(r);

  const __m256 half = _mm256_set1_ps(0.5f), minusHalf = _mm256_set1_ps(-0.5f);
  const __m256 top = _mm256_set1_ps(2047.0f), bottom = _mm256_set1_ps(-2047.0f);
  __m256i q[8];
  for (int row = 0; row < 8; ++row) {
    __m256 v = _mm256_mul_ps(r[row], _mm256_loadu_ps(multipliers.data() + row * 8));
    v = _mm256_add_ps(v, _mm256_blendv_ps(half, minusHalf, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_LT_OQ)));
    v = _mm256_max_ps(_mm256_min_ps(v, top), bottom);
    q[row] = _mm256_cvttps_epi32(v);
  }
  alignas(32) std::int16_t natural[64];
  for (int row = 0; row < 8; row += 2)
    _mm256_store_si256(reinterpret_cast<__m256i*>(natural + row * 8), pack(q[row], q[row + 1]));
  for (int k = 0; k < 64; ++k) zigzag[k] = natural[kZigzag[k]];
  __m256i z[4];
  for (int i = 0; i < 4; ++i) z[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zigzag + 16 * i));
  return nonZero(z[0], z[1]) | static_cast<std::uint64_t>(nonZero(z[2], z[3])) << 32;
}

#undef QRN_AVX2

}  // namespace jpeg
