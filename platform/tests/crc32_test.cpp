// CRC-32 as zlib computes it: the standard check values, every length and
// start against the bit-by-bit definition, and pieces that add up.

#include "platform/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The definition, one bit at a time: nothing shared with the tables.
std::uint32_t bitwiseCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

struct CrcCase {
  std::string bytes;
  std::uint32_t crc;
};

// Values as zlib's crc32 answers them.
TEST(Crc32, MatchesTheStandardValues) {
  const CrcCase cases[] = {
      {"", 0},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"123456789", 0xCBF43926u},
      {"message digest", 0x20159D7Fu},
      {"abcdefghijklmnopqrstuvwxyz", 0x4C2750BDu},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 0x1FC2E6D2u},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", 0x7CA94A72u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1, '\0'), 0xD202EF8Du},
      {"\xFF\xFF\xFF\xFF", 0xFFFFFFFFu},
      {std::string(1 << 16, '\0'), 0xD7978EEBu}};
  for (const auto& c : cases) {
    EXPECT_EQ(crc32(c.bytes), c.crc) << c.bytes.substr(0, 20);
    EXPECT_EQ(crc32(bytesOf(c.bytes)), c.crc) << c.bytes.substr(0, 20);
  }
}

TEST(Crc32, AMegabyteMatchesZlib) {
  std::vector<std::uint8_t> bytes(1 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  EXPECT_EQ(crc32(bytes), 0xD424BDC1u);
}

// Eight bytes a step and a tail: every length across a few steps, from every
// start within a step, against the definition.
TEST(Crc32, EveryLengthAndStartMatchesTheDefinition) {
  std::vector<std::uint8_t> bytes(80);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 167 + 13);
  const std::span<const std::uint8_t> all(bytes);
  for (std::size_t start = 0; start < 8; ++start)
    for (std::size_t length = 0; start + length <= all.size(); ++length)
      EXPECT_EQ(crc32(all.subspan(start, length)), bitwiseCrc32(all.subspan(start, length)))
          << start << "+" << length;
}

TEST(Crc32, PiecesGiveTheCrcOfTheWhole) {
  const std::string text =
      "QRNREG 2\nkey \"HKEY_CURRENT_USER\"\na text that crosses several eight-byte steps\n";
  const std::string_view view(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_EQ(crc32(view.substr(cut), crc32(view.substr(0, cut))), crc32(text)) << cut;
    EXPECT_EQ(crc32(bytesOf(text).subspan(cut), crc32(bytesOf(text).first(cut))), crc32(text)) << cut;
  }
}

}  // namespace
