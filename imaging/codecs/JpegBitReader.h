#pragma once
// Reads the bits of an entropy-coded segment from memory: 0xFF 0x00 is a data
// byte 0xFF, 0xFF fill bytes are skipped, and any other 0xFF xx ends the data
// with xx kept as the marker. Past the data the reader supplies zero bits and
// remembers that it did, so that a decoder can reject the unit that used them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/codecs/JpegHuffmanDecodeTable.h"

namespace jpeg {

class JpegBitReader {
 public:
  void start(std::span<const std::uint8_t> data, std::size_t position) {
    data_ = data.data();
    size_ = data.size();
    pos_ = position;
    bits_ = 0;
    count_ = 0;
    padded_ = 0;
    marker_ = 0;
    ended_ = false;
  }

  // True once a bit beyond the end of the entropy data has been consumed.
  bool overrun() const { return count_ < padded_; }
  // The marker that ended the data (0 when none was met yet).
  std::uint8_t marker() const { return marker_; }
  // Position after the marker, or of the next unread byte when none was met.
  std::size_t position() const { return pos_; }
  bool atEndOfData() const { return ended_ && marker_ == 0; }

  std::uint32_t peek(int n) {
    if (count_ < n) fill();
    return static_cast<std::uint32_t>(bits_ >> (64 - n));
  }
  void skip(int n) {
    bits_ <<= n;
    count_ -= n;
  }
  std::uint32_t bits(int n) {
    if (n == 0) return 0;
    const std::uint32_t v = peek(n);
    skip(n);
    return v;
  }
  int bit() { return static_cast<int>(bits(1)); }

  // Reads n bits and extends them to a signed value (T.81 F.2.2.1).
  int receiveExtend(int n) {
    if (n == 0) return 0;
    const int v = static_cast<int>(bits(n));
    return v < (1 << (n - 1)) ? v - (1 << n) + 1 : v;
  }

  // Decodes one symbol and the extra bits its low four bits count, setting
  // `value` to them sign-extended; -1 (value untouched) for a bit sequence
  // that is no code of the table. Short codes with their extra bits take one
  // lookup.
  int decodeValue(const JpegHuffmanDecodeTable& table, int& value) {
    const std::int32_t entry = table.fast(peek(JpegHuffmanDecodeTable::kFastBits));
    if (entry) {
      skip(entry & 0xFF);
      value = entry >> 16;
      return (entry >> 8) & 0xFF;
    }
    const int symbol = decode(table);
    if (symbol >= 0) value = receiveExtend(symbol & 15);
    return symbol;
  }

  // Decodes one symbol; -1 for a bit sequence that is no code of the table.
  int decode(const JpegHuffmanDecodeTable& table) {
    const std::uint32_t look = peek(JpegHuffmanDecodeTable::kLookBits);
    const std::uint16_t entry = table.lookup(look);
    if (entry) {
      skip(entry >> 8);
      return entry & 0xFF;
    }
    int length = 0;
    const int symbol = table.decodeLong(peek(16), length);
    if (symbol >= 0) skip(length);
    return symbol;
  }

 private:
  void fill() {
    // Whole bytes up to 57-64 held bits; eight bytes without 0xFF go in one step.
    if (!ended_ && pos_ + 8 <= size_) {
      std::uint64_t word = 0;
      for (int i = 0; i < 8; ++i) word = word << 8 | data_[pos_ + i];
      constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
      if ((((~word) - kOnes) & word & kHigh) == 0) {
        const int bytes = (64 - count_) >> 3;
        const std::uint64_t keep = bytes == 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * bytes));
        bits_ |= (word & keep) >> count_;
        count_ += 8 * bytes;
        pos_ += static_cast<std::size_t>(bytes);
        return;
      }
    }
    while (count_ <= 56) {
      std::uint8_t byte = 0;
      if (ended_ || !nextDataByte(byte)) {
        ended_ = true;
        padded_ += 8;
      }
      bits_ |= static_cast<std::uint64_t>(byte) << (56 - count_);
      count_ += 8;
    }
  }

  bool nextDataByte(std::uint8_t& byte) {
    if (pos_ >= size_) return false;
    byte = data_[pos_++];
    if (byte != 0xFF) return true;
    std::size_t p = pos_;
    while (p < size_ && data_[p] == 0xFF) ++p;
    if (p >= size_ || data_[p] == 0x00) {
      pos_ = p < size_ ? p + 1 : p;
      return true;
    }
    marker_ = data_[p];
    pos_ = p + 1;
    byte = 0;
    return false;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::uint64_t bits_ = 0;  // held bits, left-aligned
  int count_ = 0;
  int padded_ = 0;  // zero bits supplied past the data, at the bottom of bits_
  std::uint8_t marker_ = 0;
  bool ended_ = false;
};

}  // namespace jpeg
