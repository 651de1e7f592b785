#pragma once
// Writes entropy-coded data: bits most significant first, a 0x00 stuffed
// after every 0xFF byte, and 1-bit padding at the end that takes the same
// stuffing path, so the padding byte can never read as a marker. Bits
// gather in a 64-bit word that goes out eight bytes at a time, looked at
// byte by byte only when one of them is 0xFF.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jpeg {

class JpegBitWriter {
 public:
  explicit JpegBitWriter(std::vector<std::uint8_t>& out) : out_(out), used_(out.size()) {}

  // The low `count` (at most 32) bits of `bits`.
  void put(std::uint32_t bits, int count) {
    const std::uint64_t value = bits & ((std::uint64_t{1} << count) - 1);
    if (count < free_) {
      acc_ = acc_ << count | value;
      free_ -= count;
      return;
    }
    const int rest = count - free_;
    emitWord(acc_ << free_ | value >> rest);
    acc_ = value;  // the bits above the low `rest` leave before the word fills
    free_ = 64 - rest;
  }
  // Fills the last byte with 1 bits; `out` then holds every byte written.
  void pad() {
    const int held = 64 - free_;
    if (held % 8) put((1u << (8 - held % 8)) - 1, 8 - held % 8);
    const int bytes = (64 - free_) / 8;
    if (bytes > 0) {
      reserve();
      const std::uint64_t word = acc_ << free_;
      for (int i = 0; i < bytes; ++i) emitByte(static_cast<std::uint8_t>(word >> (56 - 8 * i)));
    }
    acc_ = 0;
    free_ = 64;
    out_.resize(used_);
  }

 private:
  // Room for one word with every byte stuffed.
  void reserve() {
    if (out_.size() - used_ < 16) out_.resize(std::max<std::size_t>(2 * out_.size(), used_ + 4096));
  }
  void emitByte(std::uint8_t byte) {
    out_[used_++] = byte;
    if (byte == 0xFF) out_[used_++] = 0x00;
  }
  void emitWord(std::uint64_t word) {
    reserve();
    // A byte of the word is 0xFF where its complement has a zero byte.
    const std::uint64_t inverse = ~word;
    if (((inverse - 0x0101010101010101ull) & word & 0x8080808080808080ull) == 0) {
      const std::uint64_t bigEndian = __builtin_bswap64(word);
      std::memcpy(out_.data() + used_, &bigEndian, 8);
      used_ += 8;
      return;
    }
    for (int i = 0; i < 8; ++i) emitByte(static_cast<std::uint8_t>(word >> (56 - 8 * i)));
  }

  std::vector<std::uint8_t>& out_;
  std::size_t used_;
  std::uint64_t acc_ = 0;
  int free_ = 64;
};

}  // namespace jpeg
