// Huffman tables: canonical codes, lengths from counts, refusals, coding.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "imaging/core/FileException.h"
#include "imaging/core/HuffmanStream.h"
#include "imaging/core/MemFile.h"

namespace {

// T.81 Table K.3: luminance DC code lengths per symbol 0..11.
constexpr int kLuminanceDcLengths[] = {2, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9};

void LoadLengths(CHuffmanStream& table, const int* lengths, int count) {
  table.Reset(9);
  for (int s = 0; s < count; ++s) ASSERT_TRUE(table.AddCode(static_cast<DWORD>(s), lengths[s]));
}

std::map<DWORD, std::pair<DWORD, int>> Codes(const CHuffmanStream& table) {
  std::map<DWORD, std::pair<DWORD, int>> codes;
  auto position = table.GetHeadPosition();
  DWORD symbol = 0, code = 0;
  int length = 0;
  while (table.GetNextCode(position, symbol, length, code)) codes[symbol] = {code, length};
  return codes;
}

std::map<DWORD, int> LengthsFromCounts(const std::vector<ULONGLONG>& counts, int maxLength) {
  CHuffmanStream table;
  table.Reset(9);
  for (std::size_t s = 0; s < counts.size(); ++s) table.AddCount(static_cast<DWORD>(s), counts[s]);
  table.BuildLengths(maxLength);
  std::map<DWORD, int> lengths;
  for (const auto& [symbol, code] : Codes(table)) lengths[symbol] = code.second;
  return lengths;
}

}  // namespace

TEST(HuffmanStream, StandardLuminanceDcTableGetsTheStandardCodes) {
  CHuffmanStream table;
  LoadLengths(table, kLuminanceDcLengths, 12);
  ASSERT_TRUE(table.GenerateCodes());
  const auto codes = Codes(table);
  EXPECT_EQ(codes.at(0), std::make_pair(DWORD{0b00}, 2));
  EXPECT_EQ(codes.at(1), std::make_pair(DWORD{0b010}, 3));
  EXPECT_EQ(codes.at(11), std::make_pair(DWORD{0b111111110}, 9));
}

TEST(HuffmanStream, EncodesAndDecodesSymbols) {
  CHuffmanStream table;
  LoadLengths(table, kLuminanceDcLengths, 12);
  ASSERT_TRUE(table.GenerateCodes());
  CMemFile file;
  const std::vector<DWORD> message{0, 11, 5, 1, 7, 0, 3};
  {
    CBitStream out(&file, 64);
    table.SetStream(&out);
    for (DWORD s : message) table.EncodeSymbol(s);
  }
  file.SeekToBegin();
  CBitStream in(&file, 64);
  table.SetStream(&in);
  for (DWORD expected : message) {
    DWORD s = 99;
    ASSERT_TRUE(table.DecodeSymbol(s));
    EXPECT_EQ(s, expected);
  }
}

TEST(HuffmanStream, BitsThatAreNoCodeRaiseAFileException) {
  CHuffmanStream table;
  table.Reset(9);
  table.AddCode(0, 1);
  ASSERT_TRUE(table.GenerateCodes());  // only "0" is a code
  const std::vector<BYTE> bytes{0xFF};
  CMemFile file(bytes);
  CBitStream in(&file, 16);
  table.SetStream(&in);
  DWORD s = 0;
  try {
    table.DecodeSymbol(s);
    FAIL();
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::genericException);
  }
  EXPECT_THROW(table.EncodeSymbol(7), CFileException);
}

TEST(HuffmanStream, EndOfDataAnswersFalse) {
  CHuffmanStream table;
  LoadLengths(table, kLuminanceDcLengths, 12);
  table.GenerateCodes();
  CMemFile file;
  CBitStream in(&file, 16);
  table.SetStream(&in);
  DWORD s = 0;
  EXPECT_FALSE(table.DecodeSymbol(s));
}

struct RefusalCase {
  const char* name;
  std::vector<std::pair<DWORD, int>> codes;
  bool addsAll;
  bool generates;
};

class HuffmanRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HuffmanRefusal, TableIsRefused) {
  CHuffmanStream table;
  table.Reset(9);
  bool all = true;
  for (const auto& [symbol, length] : GetParam().codes) all = table.AddCode(symbol, length) && all;
  EXPECT_EQ(all, GetParam().addsAll);
  EXPECT_EQ(table.GenerateCodes(), GetParam().generates);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, HuffmanRefusal,
    ::testing::Values(RefusalCase{"duplicateSymbol", {{1, 2}, {1, 3}}, false, true},
                      RefusalCase{"threeOneBitCodes", {{1, 1}, {2, 1}, {3, 1}}, true, false},
                      RefusalCase{"fiveTwoBitCodes", {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, true, false},
                      RefusalCase{"symbolOutsideWidth", {{512, 2}}, false, true},
                      RefusalCase{"completeCodeIsFine", {{1, 1}, {2, 2}, {3, 2}}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HuffmanStream, SingleSymbolGetsLengthZero) { EXPECT_EQ(LengthsFromCounts({5}, 16).at(0), 0); }

// Among equal counts the largest symbol merges first, so the smallest keeps the
// short code; the reverse rule would give the lengths on the right.
TEST(HuffmanStream, EqualCountsMergeTheLargestSymbolFirst) {
  struct TieCase {
    std::vector<ULONGLONG> counts;
    std::vector<int> lengths;  // the reverse rule: 2, 2, 1 and 3, 3, 2, 1
  };
  const TieCase cases[] = {{{1, 1, 1}, {1, 2, 2}}, {{1, 1, 1, 2}, {2, 2, 2, 2}}};
  for (const TieCase& c : cases) {
    const auto lengths = LengthsFromCounts(c.counts, 16);
    ASSERT_EQ(lengths.size(), c.counts.size());
    for (DWORD s = 0; s < c.counts.size(); ++s)
      EXPECT_EQ(lengths.at(s), c.lengths[s]) << c.counts.size() << " " << s;
  }
}

TEST(HuffmanStream, LengthsAreLimitedToSixteenBits) {
  std::vector<ULONGLONG> counts{1, 1};
  for (int i = 1; i <= 16; ++i) counts.push_back(1ull << i);  // a chain of 18 symbols is 17 deep
  const auto unlimited = LengthsFromCounts(counts, 32);
  int longest = 0;
  for (const auto& [s, l] : unlimited) longest = std::max(longest, l);
  EXPECT_GT(longest, 16);
  const auto limited = LengthsFromCounts(counts, 16);
  double kraft = 0;
  for (const auto& [s, l] : limited) {
    EXPECT_LE(l, 16);
    EXPECT_GT(l, 0);
    kraft += 1.0 / static_cast<double>(1u << l);
  }
  EXPECT_LE(kraft, 1.0);
  CHuffmanStream table;
  table.Reset(9);
  for (std::size_t s = 0; s < counts.size(); ++s) table.AddCount(static_cast<DWORD>(s), counts[s]);
  table.BuildLengths(16);
  EXPECT_TRUE(table.GenerateCodes());
}
