#pragma once
// A Huffman table prepared for decoding: a 10-bit table answers a short code
// together with the extra bits that follow it, a 9-bit lookahead table the
// short codes alone, the canonical max-code arrays of T.81 Annex F.2.2.3 the
// long ones. Built from the counts and symbols of a DHT segment.

#include <array>
#include <cstdint>
#include <span>

namespace jpeg {

class JpegHuffmanDecodeTable {
 public:
  static constexpr int kLookBits = 9;
  static constexpr int kFastBits = 10;

  // Refuses (false, table left undefined) more than 256 symbols, a symbol
  // list shorter than the counts say, and lengths that over-subscribe the
  // code space.
  bool build(const std::array<std::uint8_t, 16>& counts, std::span<const std::uint8_t> symbols);
  bool defined() const { return defined_; }
  void clear() { defined_ = false; }

  // Lookahead entry for the next kLookBits bits: (length << 8) | symbol, or 0
  // when the code is longer (or does not exist).
  std::uint16_t lookup(std::uint32_t bits) const { return lookup_[bits]; }

  // Entry for the next kFastBits bits when they hold a whole code and the
  // extra bits its symbol asks for (the symbol's low four bits count them):
  // value << 16 | symbol << 8 | bits used, the value already sign-extended
  // (T.81 F.2.2.1; 0 for a symbol without extra bits). 0 when they do not.
  std::int32_t fast(std::uint32_t bits) const { return fast_[bits]; }

  // Slow path: the symbol whose code is the top `length` bits of `bits16`
  // (the next 16 bits); -1 when no code of length <= 16 matches.
  int decodeLong(std::uint32_t bits16, int& length) const;

 private:
  bool defined_ = false;
  std::array<std::uint16_t, 1 << kLookBits> lookup_{};
  std::array<std::int32_t, 1 << kFastBits> fast_{};
  std::array<std::int32_t, 18> maxCode_{};    // largest code of each length, -1 when none
  std::array<std::int32_t, 17> valOffset_{};  // symbol index = code + valOffset[length]
  std::array<std::uint8_t, 256> values_{};
};

}  // namespace jpeg
