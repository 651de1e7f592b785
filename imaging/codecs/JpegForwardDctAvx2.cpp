// The forward AAN transform and quantisation of one 8 x 8 block with AVX2,
// eight lanes at a time: forwardDct's operations in its order (no fused
// multiply-add), so the coefficients are its bytes; then zig-zag order and
// the mask of non-zero coefficients.
#include <immintrin.h>

#include "imaging/codecs/JpegEncodeKernels.h"
#include "imaging/codecs/JpegTransposeAvx2.h"
#include "imaging/codecs/VectorTarget.h"

namespace jpeg {

namespace {

QRN_AVX2 inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
QRN_AVX2 inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
QRN_AVX2 inline __m256 mul(__m256 a, float b) { return _mm256_mul_ps(a, _mm256_set1_ps(b)); }

// forwardPass over d[0..7], one independent transform per lane.
QRN_AVX2 inline void forwardPass(__m256* d) {
  const __m256 tmp0 = add(d[0], d[7]), tmp7 = sub(d[0], d[7]);
  const __m256 tmp1 = add(d[1], d[6]), tmp6 = sub(d[1], d[6]);
  const __m256 tmp2 = add(d[2], d[5]), tmp5 = sub(d[2], d[5]);
  const __m256 tmp3 = add(d[3], d[4]), tmp4 = sub(d[3], d[4]);

  const __m256 tmp10 = add(tmp0, tmp3), tmp13 = sub(tmp0, tmp3), tmp11 = add(tmp1, tmp2),
               tmp12 = sub(tmp1, tmp2);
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

// Two rows of eight 32-bit values to sixteen 16-bit ones in order.
QRN_AVX2 inline __m256i pack(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

// Zig-zag order as byte shuffles: each group of eight zig-zag positions is
// the OR of shuffles of the natural rows it draws from.
struct ZigzagShuffles {
  struct Step {
    int group, row;
    std::uint8_t bytes[16];
  };
  Step steps[36]{};  // the (group, row) pairs that contribute
};

constexpr ZigzagShuffles makeZigzagShuffles() {
  constexpr std::uint8_t order[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                      12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                      35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                      58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  ZigzagShuffles s{};
  int n = 0;
  for (int group = 0; group < 8; ++group)
    for (int row = 0; row < 8; ++row) {
      ZigzagShuffles::Step step{group, row, {}};
      bool used = false;
      for (int i = 0; i < 8; ++i) {
        const int natural = order[group * 8 + i];
        const bool here = natural / 8 == row;
        step.bytes[2 * i] = here ? static_cast<std::uint8_t>(2 * (natural % 8)) : 0x80;
        step.bytes[2 * i + 1] = here ? static_cast<std::uint8_t>(2 * (natural % 8) + 1) : 0x80;
        used = used || here;
      }
      if (used) s.steps[n++] = step;
    }
  return s;
}

constexpr ZigzagShuffles kZigzagShuffles = makeZigzagShuffles();

// Bits of the non-zero values among 16 16-bit ones, in order.
QRN_AVX2 inline std::uint32_t nonZero(__m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  return ~static_cast<std::uint32_t>(
             _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)))) &
         0xFFFF;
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
  transpose8x8(r);
  forwardPass(r);
  transpose8x8(r);
  forwardPass(r);

  const __m256 half = _mm256_set1_ps(0.5f), minusHalf = _mm256_set1_ps(-0.5f);
  const __m256 top = _mm256_set1_ps(2047.0f), bottom = _mm256_set1_ps(-2047.0f);
  __m256i q[8];
  for (int row = 0; row < 8; ++row) {
    __m256 v = _mm256_mul_ps(r[row], _mm256_loadu_ps(multipliers.data() + row * 8));
    v = _mm256_add_ps(v,
                      _mm256_blendv_ps(half, minusHalf, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_LT_OQ)));
    v = _mm256_max_ps(_mm256_min_ps(v, top), bottom);
    q[row] = _mm256_cvttps_epi32(v);
  }
  __m128i rows[8];
  for (int row = 0; row < 8; row += 2) {
    const __m256i pair = pack(q[row], q[row + 1]);
    rows[row] = _mm256_castsi256_si128(pair);
    rows[row + 1] = _mm256_extracti128_si256(pair, 1);
  }
  __m128i groups[8];
  for (auto& g : groups) g = _mm_setzero_si128();
#pragma GCC unroll 36
  for (const ZigzagShuffles::Step& step : kZigzagShuffles.steps)
    groups[step.group] = _mm_or_si128(
        groups[step.group],
        _mm_shuffle_epi8(rows[step.row], _mm_loadu_si128(reinterpret_cast<const __m128i*>(step.bytes))));
  std::uint64_t mask = 0;
  for (int g = 0; g < 8; ++g) _mm_storeu_si128(reinterpret_cast<__m128i*>(zigzag + 8 * g), groups[g]);
  for (int g = 0; g < 8; g += 2)
    mask |= static_cast<std::uint64_t>(nonZero(groups[g], groups[g + 1])) << (8 * g);
  return mask;
}

}  // namespace jpeg
