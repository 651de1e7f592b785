#pragma once
// Which of a block's 64 coefficients are non-zero, as the bits of one word
// (bit i for coefficient i): the plain loop, and SSE2 (part of every x86-64
// processor) sixteen coefficients a step. Both give the same word. And the
// position of the n-th set bit of such a word, without a loop.

#include <array>
#include <bit>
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
    zero |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b))))
            << (16 * i);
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

// The position of the set bit of `bits` that has n set bits below it, or 64
// when `bits` has no more than n set bits (n 0 to 63): the bytes' running
// bit counts find the byte, a table the bit in it.
inline int nthSetBit(std::uint64_t bits, int n) {
  static constexpr auto kInByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
      for (int bit = 0, seen = 0; bit < 8; ++bit)
        if (byte >> bit & 1) table[byte][seen++] = static_cast<std::uint8_t>(bit);
    return table;
  }();
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t counts = bits - ((bits >> 1) & 0x5555555555555555ull);
  counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
  counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  const std::uint64_t sums = counts * kOnes;  // byte i: set bits in bytes 0..i
  // High bit of each byte whose running count exceeds n (counts stay below 128).
  const std::uint64_t past = ((sums | kHigh) - static_cast<std::uint64_t>(n + 1) * kOnes) & kHigh;
  if (past == 0) return 64;
  const int byte = std::countr_zero(past) / 8;
  const int before = byte == 0 ? 0 : static_cast<int>((sums >> (8 * byte - 8)) & 0xFF);
  return 8 * byte + kInByte[(bits >> (8 * byte)) & 0xFF][n - before];
}

}  // namespace jpeg
