#include "imaging/codecs/JpegHuffmanDecodeTable.h"

namespace jpeg {

namespace {

// Fills the entries of `fast` whose bits begin with `code` (of `length` bits)
// followed by every combination of the symbol's extra bits, where they fit.
void fillFast(std::array<std::int32_t, 1 << JpegHuffmanDecodeTable::kFastBits>& fast, std::int32_t code,
              int length, std::uint8_t symbol) {
  constexpr int kBits = JpegHuffmanDecodeTable::kFastBits;
  const int size = symbol & 15, used = length + size;
  if (used > kBits) return;
  const int shift = kBits - used;
  for (int extra = 0; extra < (1 << size); ++extra) {
    const int value = size == 0 ? 0 : extra < (1 << (size - 1)) ? extra - (1 << size) + 1 : extra;
    const std::int32_t entry =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 16 |
                                  static_cast<std::uint32_t>(symbol) << 8 | static_cast<std::uint32_t>(used));
    const int first = ((code << size) | extra) << shift;
    for (int fill = 0; fill < (1 << shift); ++fill) fast[first | fill] = entry;
  }
}

}  // namespace

bool JpegHuffmanDecodeTable::build(const std::array<std::uint8_t, 16>& counts,
                                   std::span<const std::uint8_t> symbols) {
  defined_ = false;
  int total = 0;
  for (std::uint8_t c : counts) total += c;
  if (total > 256 || static_cast<std::size_t>(total) > symbols.size()) return false;

  lookup_.fill(0);
  fast_.fill(0);
  std::int32_t code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length) {
    const int n = counts[length - 1];
    valOffset_[length] = index - code;
    for (int i = 0; i < n; ++i, ++index, ++code) {
      if (code >= (1 << length)) return false;  // over-subscribed
      values_[index] = symbols[index];
      if (length <= kLookBits) {
        const int shift = kLookBits - length;
        const std::uint16_t entry = static_cast<std::uint16_t>(length << 8 | symbols[index]);
        for (int fill = 0; fill < (1 << shift); ++fill) lookup_[(code << shift) | fill] = entry;
      }
      if (length <= kFastBits) fillFast(fast_, code, length, symbols[index]);
    }
    maxCode_[length] = n ? code - 1 : -1;
    code <<= 1;
  }
  maxCode_[17] = 0x7FFFFFFF;  // sentinel: ends the slow-path search
  defined_ = true;
  return true;
}

int JpegHuffmanDecodeTable::decodeLong(std::uint32_t bits16, int& length) const {
  for (int l = 1; l <= 16; ++l) {
    const std::int32_t code = static_cast<std::int32_t>(bits16 >> (16 - l));
    if (maxCode_[l] >= 0 && code <= maxCode_[l]) {
      const int index = code + valOffset_[l];
      if (index < 0 || index > 255) return -1;
      length = l;
      return values_[index];
    }
  }
  return -1;
}

}  // namespace jpeg
