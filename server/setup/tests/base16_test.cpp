// The letter text of binary data and the 16-bit check value of the settings
// INI file.

#include "server/setup/Base16.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "server/setup/VariableChecksum.h"

namespace {

struct Base16Case {
  std::vector<BYTE> bytes;
  std::string text;
  friend void PrintTo(const Base16Case& c, std::ostream* os) { *os << c.text; }
};

class Base16BothWays : public ::testing::TestWithParam<Base16Case> {};

TEST_P(Base16BothWays, EncodesHighNibbleFirstAndDecodesBack) {
  const Base16Case& c = GetParam();
  const CBase16 base16;
  std::string text(c.text.size(), '?');
  std::size_t textLength = 0;
  ASSERT_EQ(base16.Encode(c.bytes.data(), c.bytes.size(), text.data(), text.size(), &textLength), TRUE);
  EXPECT_EQ(textLength, 2 * c.bytes.size());
  EXPECT_EQ(text, c.text);

  std::vector<BYTE> decoded(c.bytes.size(), 0x5A);
  std::size_t count = 0;
  ASSERT_EQ(base16.Decode(c.text.data(), c.text.size(), decoded.data(), decoded.size(), &count), TRUE);
  EXPECT_EQ(count, c.bytes.size());
  EXPECT_EQ(decoded, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Base16BothWays,
                         ::testing::Values(Base16Case{{0x00}, "AA"}, Base16Case{{0x3C}, "DM"},
                                           Base16Case{{0xFF}, "PP"}, Base16Case{{0x61, 0x62, 0x63}, "GBGCGD"},
                                           Base16Case{{0x0F, 0xF0, 0x12}, "APPABC"}));

TEST(Base16Encode, RefusesABufferTooSmallAndStillAnswersTheLength) {
  const CBase16 base16;
  const BYTE bytes[] = {1, 2, 3};
  char text[5] = {'x', 'x', 'x', 'x', 'x'};
  std::size_t textLength = 0;
  EXPECT_EQ(base16.Encode(bytes, 3, text, sizeof text, &textLength), FALSE);
  EXPECT_EQ(textLength, 6u);
  EXPECT_EQ(std::string(text, 5), "xxxxx");
}

TEST(Base16Encode, NothingToEncodeGivesNoLetters) {
  const CBase16 base16;
  char text[1] = {'x'};
  std::size_t textLength = 9;
  EXPECT_EQ(base16.Encode(nullptr, 0, text, 0, &textLength), TRUE);
  EXPECT_EQ(textLength, 0u);
  EXPECT_EQ(text[0], 'x');
}

struct RefusedText {
  const char* what;
  std::string text;
  std::size_t bufferSize;
  friend void PrintTo(const RefusedText& c, std::ostream* os) { *os << c.what; }
};

class Base16DecodeRefuses : public ::testing::TestWithParam<RefusedText> {};

TEST_P(Base16DecodeRefuses, TextThatIsNotPairsOfLettersAToP) {
  const RefusedText& c = GetParam();
  const CBase16 base16;
  std::vector<BYTE> bytes(8, 0x5A);
  std::size_t count = 7;
  EXPECT_EQ(base16.Decode(c.text.data(), c.text.size(), bytes.data(), c.bufferSize, &count), FALSE) << c.what;
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(bytes, std::vector<BYTE>(8, 0x5A)) << "no byte is written on a refusal";
}

INSTANTIATE_TEST_SUITE_P(Texts, Base16DecodeRefuses,
                         ::testing::Values(RefusedText{"empty", "", 8}, RefusedText{"odd length", "AAA", 8},
                                           RefusedText{"letter past P", "AQ", 8},
                                           RefusedText{"lower case", "aa", 8}, RefusedText{"digit", "A0", 8},
                                           RefusedText{"bad letter after good pairs", "AAPPA@", 8},
                                           RefusedText{"buffer too small", "AAAAAA", 2}));

struct ChecksumCase {
  const char* what;
  std::vector<BYTE> bytes;
  USHORT checksum;
  friend void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.what; }
};

class Checksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, MakesTheSumOfPositionXoredBytesZero) {
  const ChecksumCase& c = GetParam();
  EXPECT_EQ(variableChecksum(c.bytes.data(), c.bytes.size()), c.checksum) << c.what;
}

std::vector<BYTE> zeros(std::size_t n) { return std::vector<BYTE>(n, 0); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, Checksum,
    ::testing::Values(ChecksumCase{"the text abc", {0x61, 0x62, 0x63}, 65243}, ChecksumCase{"empty", {}, 0},
                      ChecksumCase{"sum 0 stays 0", {0x00, 0x01, 0x02}, 0},
                      ChecksumCase{"one", {0x01}, 65535},
                      // Positions count modulo 256: 256 zero bytes XOR 0..255 sum to 32640.
                      ChecksumCase{"positions wrap", zeros(256), static_cast<USHORT>(65536 - 32640)},
                      ChecksumCase{"the sum is kept to 16 bits", zeros(512),
                                   static_cast<USHORT>(65536 - 65280)}));

}  // namespace
