#pragma once
// Which of a block's 64 coefficients are non-zero, as the bits of one word
// (bit i for coefficient i): the plain loop, and SSE2 (part of every x86-64
// processor) sixteen coefficients a step. Both give the same word.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jpeg {

inline std::uint64_t nonZeroMaskPlain(const std::int16_t* block) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(block[i] != 0) << i;
  return mask;
}

#if defined(__SSE2__)
inline std::uint64_t nonZeroMaskSse2(const std::int16_t* block) {
  std::uint64_t zero = 0;
  const __m128i* in = reinterpret_cast<const __m128i*>(block);
  for (int i = 0; i < 4; ++i) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(in + 2 * i), _mm_setzero_si128());
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(in + 2 * i + 1), _mm_setzero_si128());
    zero |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))) << (16 * i);
  }
  return ~zero;
}
#endif

inline std::uint64_t nonZeroMask(const std::int16_t* block) {
#if defined(__SSE2__)
  return nonZeroMaskSse2(block);
#else
  return nonZeroMaskPlain(block);
#endif
}

}  // namespace jpeg
