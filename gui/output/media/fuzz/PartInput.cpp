/*
 * Splits one fuzz input into part files and joins part files into such an input.
 */
#include "PartInput.h"

#include <algorithm>

#include "platform/ByteCursor.h"

namespace media_fuzz {

std::vector<std::vector<std::uint8_t>> splitParts(std::span<const std::uint8_t> input) {
  std::vector<std::vector<std::uint8_t>> parts;
  ByteCursor cursor(input);
  std::uint16_t length = 0;
  while (cursor.u16le(length)) {
    // A length that runs past the end is cut to what remains, so the bytes 05 00 41 42 give one
    // part of two bytes.
    const std::size_t take = std::min<std::size_t>(length, cursor.remaining());
    const auto begin = input.begin() + static_cast<std::ptrdiff_t>(cursor.position());
    parts.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(take));
    cursor.skip(take);
  }
  return parts;
}

std::vector<std::uint8_t> joinParts(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) {
    // A longer part is cut to 65535 bytes, so that its length fits the two bytes and splitParts
    // stays in step.
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(part.size(), 0xFFFF));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.insert(out.end(), part.begin(), part.begin() + length);
  }
  return out;
}

}  // namespace media_fuzz
