// The building blocks of the JPEG codec: the AAN transforms against the
// defining formulas, Huffman tables, and the entropy bit reader and writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "imaging/codecs/JpegBitReader.h"
#include "imaging/codecs/JpegBitWriter.h"
#include "imaging/codecs/JpegDct.h"
#include "imaging/codecs/JpegHuffmanEncodeTable.h"
#include "imaging/codecs/JpegTables.h"

using namespace jpeg;

namespace {

std::array<std::uint16_t, 64> ones() {
  std::array<std::uint16_t, 64> q;
  q.fill(1);
  return q;
}

double basis(int k, int n) {
  return (k == 0 ? std::numbers::sqrt2 / 2 : 1.0) * std::cos((2 * n + 1) * k * std::numbers::pi / 16);
}

TEST(JpegDct, ForwardTransformMatchesTheDefinition) {
  std::uint8_t samples[64];
  for (int i = 0; i < 64; ++i) samples[i] = static_cast<std::uint8_t>((i * 37 + (i / 8) * 11) % 256);
  std::int16_t coefficients[64];
  forwardDct(samples, 8, forwardMultipliers(ones()), coefficients);
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sum += (samples[y * 8 + x] - 128.0) * basis(u, x) * basis(v, y);
      EXPECT_NEAR(coefficients[v * 8 + u], sum / 4, 0.51) << u << "," << v;
    }
}

TEST(JpegDct, InverseTransformMatchesTheDefinition) {
  std::int16_t coefficients[64] = {};
  const std::pair<int, int> terms[] = {{0, -300}, {1, 120}, {8, -75}, {9, 40},
                                       {18, 33},  {63, 20}, {7, -12}, {56, 9}};
  for (auto [k, v] : terms) coefficients[k] = static_cast<std::int16_t>(v);
  std::uint8_t samples[64];
  inverseDct(coefficients, inverseMultipliers(ones()), samples, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      double sum = 0;
      for (auto [k, v] : terms) sum += v * basis(k % 8, x) * basis(k / 8, y);
      const double expected = std::clamp(std::round(sum / 4 + 128), 0.0, 255.0);
      EXPECT_NEAR(samples[y * 8 + x], expected, 1.0) << x << "," << y;
    }
}

// Coefficients at the 16-bit limits times the largest quantiser lie millions
// of levels outside the sample range; each sample saturates to the end of
// the range the defining formula points to, never wraps or overflows.
TEST(JpegDct, HostileCoefficientsSaturate) {
  std::array<std::uint16_t, 64> q;
  q.fill(65535);
  const std::function<int(int)> patterns[] = {
      [](int) { return 32767; },
      [](int k) { return k == 0 ? -32768 : 32767; },
      [](int k) { return k == 0 ? 32767 : 0; },
      [](int k) { return k == 0 ? -32768 : 0; },
      [](int k) { return k % 2 == 0 ? 32767 : -32768; },
  };
  for (std::size_t p = 0; p < std::size(patterns); ++p) {
    std::int16_t coefficients[64];
    for (int k = 0; k < 64; ++k) coefficients[k] = static_cast<std::int16_t>(patterns[p](k));
    std::uint8_t samples[64];
    inverseDct(coefficients, inverseMultipliers(q), samples, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        double sum = 0;
        for (int k = 0; k < 64; ++k) sum += coefficients[k] * 65535.0 * basis(k % 8, x) * basis(k / 8, y);
        ASSERT_GT(std::abs(sum / 4), 1e6) << "pattern " << p << " must saturate at " << x << "," << y;
        EXPECT_EQ(samples[y * 8 + x], sum > 0 ? 255 : 0) << "pattern " << p << " at " << x << "," << y;
      }
  }
}

HuffmanTableSpec specOf(const HuffmanSpec& s) {
  HuffmanTableSpec spec;
  spec.counts = s.counts;
  spec.symbols.assign(s.symbols, s.symbols + s.symbolCount);
  return spec;
}

TEST(JpegHuffman, StandardLuminanceDcCodes) {
  JpegHuffmanEncodeTable table;
  table.build(specOf(kLuminanceDc));
  EXPECT_EQ(table.length(0), 2);
  EXPECT_EQ(table.code(0), 0b00);
  EXPECT_EQ(table.length(1), 3);
  EXPECT_EQ(table.code(1), 0b010);
  EXPECT_EQ(table.length(11), 9);
  EXPECT_EQ(table.code(11), 0b111111110);
}

// Kraft sum of a table below one: the all-ones code stays free.
void expectValidLengths(const HuffmanTableSpec& spec, std::size_t symbols) {
  double kraft = 0;
  std::size_t total = 0;
  for (int l = 1; l <= 16; ++l) {
    kraft += spec.counts[l - 1] / std::pow(2.0, l);
    total += spec.counts[l - 1];
  }
  EXPECT_LT(kraft, 1.0);
  EXPECT_EQ(total, symbols);
  EXPECT_EQ(spec.symbols.size(), symbols);
  JpegHuffmanDecodeTable decode;
  EXPECT_TRUE(decode.build(spec.counts, spec.symbols));
}

struct CountsCase {
  const char* name;
  std::vector<std::pair<int, std::uint32_t>> counts;  // symbol, count
};

class JpegOptimalTableTest : public ::testing::TestWithParam<CountsCase> {};

TEST_P(JpegOptimalTableTest, LengthsAreLimitedAndLeaveTheAllOnesCode) {
  SymbolCounts counts{};
  for (auto [symbol, n] : GetParam().counts) counts[symbol] = n;
  expectValidLengths(JpegHuffmanEncodeTable::optimal(counts), GetParam().counts.size());
}

std::vector<std::pair<int, std::uint32_t>> exponential(int n) {
  std::vector<std::pair<int, std::uint32_t>> c;
  for (int i = 0; i < n; ++i) c.emplace_back(i, i == 0 ? 1u : 1u << (i - 1));
  return c;
}

std::vector<std::pair<int, std::uint32_t>> equal(int n) {
  std::vector<std::pair<int, std::uint32_t>> c;
  for (int i = 0; i < n; ++i) c.emplace_back(i, 5u);
  return c;
}

const CountsCase kCountsCases[] = {
    {"SingleSymbol", {{0, 1000}}},
    {"TwoSymbols", {{3, 1}, {200, 1}}},
    {"SeventeenExponential", exponential(17)},
    {"ThirtyExponential", exponential(30)},
    {"AllEqual", equal(256)},
};

INSTANTIATE_TEST_SUITE_P(Counts, JpegOptimalTableTest, ::testing::ValuesIn(kCountsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegHuffman, SingleSymbolGetsOneBit) {
  SymbolCounts counts{};
  counts[0] = 10;
  const HuffmanTableSpec spec = JpegHuffmanEncodeTable::optimal(counts);
  EXPECT_EQ(spec.counts[0], 1);
}

// Figure K.1 merges the largest symbol first among equal counts (the reserved
// all-ones code point counting once, above every symbol); the reverse rule
// would give 2, 2, 2 and 3, 3, 2, 2.
TEST(JpegHuffman, EqualCountsMergeTheLargestSymbolFirst) {
  struct TieCase {
    std::vector<std::uint32_t> counts;
    std::vector<int> lengths;
  };
  const TieCase cases[] = {{{2, 1, 1}, {1, 2, 3}}, {{1, 1, 1, 1}, {2, 2, 2, 3}}};
  for (const TieCase& c : cases) {
    SymbolCounts counts{};
    std::copy(c.counts.begin(), c.counts.end(), counts.begin());
    JpegHuffmanEncodeTable table;
    table.build(JpegHuffmanEncodeTable::optimal(counts));
    for (std::size_t s = 0; s < c.counts.size(); ++s)
      EXPECT_EQ(table.length(static_cast<int>(s)), c.lengths[s]) << c.counts.size() << " " << s;
  }
}

struct DecodeTableCase {
  const char* name;
  std::array<std::uint8_t, 16> counts;
  std::size_t symbols;
  bool valid;
};

class JpegDecodeTableTest : public ::testing::TestWithParam<DecodeTableCase> {};

TEST_P(JpegDecodeTableTest, BuildAcceptsOnlyConsistentTables) {
  const auto& c = GetParam();
  std::vector<std::uint8_t> symbols(c.symbols);
  for (std::size_t i = 0; i < symbols.size(); ++i) symbols[i] = static_cast<std::uint8_t>(i);
  JpegHuffmanDecodeTable table;
  EXPECT_EQ(table.build(c.counts, symbols), c.valid);
  EXPECT_EQ(table.defined(), c.valid);
}

const DecodeTableCase kDecodeTableCases[] = {
    {"Complete", {2}, 2, true},
    {"ThreeOneBitCodes", {3}, 3, false},
    {"OverfullAtLength3", {1, 1, 3}, 5, false},
    {"FewerSymbolsThanCounts", {0, 4}, 3, false},
    {"Empty", {}, 0, true},
    {"LongCodes", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}, 200, true},
};

INSTANTIATE_TEST_SUITE_P(Tables, JpegDecodeTableTest, ::testing::ValuesIn(kDecodeTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegBitReader, StuffedBytesFillBytesAndMarkers) {
  const std::vector<std::uint8_t> data = {0xFF, 0x00, 0xAB, 0xFF, 0xFF, 0xFF, 0xD9, 0x12};
  JpegBitReader reader;
  reader.start(data, 0);
  EXPECT_EQ(reader.bits(8), 0xFFu);
  EXPECT_EQ(reader.bits(8), 0xABu);
  EXPECT_FALSE(reader.overrun());
  EXPECT_EQ(reader.bits(1), 0u);  // past the data: zero bits
  EXPECT_TRUE(reader.overrun());
  EXPECT_EQ(reader.marker(), 0xD9);
  EXPECT_EQ(reader.position(), 7u);
}

TEST(JpegBitReader, LongCodesDecodeThroughTheSlowPath) {
  HuffmanTableSpec spec;
  spec.counts[0] = 1;   // symbol 5: "0"
  spec.counts[11] = 1;  // symbol 9: "100000000000"
  spec.symbols = {5, 9};
  JpegHuffmanDecodeTable table;
  ASSERT_TRUE(table.build(spec.counts, spec.symbols));
  const std::vector<std::uint8_t> data = {0b01000000, 0b00000111, 0xFF, 0x00};
  JpegBitReader reader;
  reader.start(data, 0);
  EXPECT_EQ(reader.decode(table), 5);
  EXPECT_EQ(reader.decode(table), 9);
  EXPECT_EQ(reader.decode(table), -1);  // "111..." is no code
}

TEST(JpegBitWriter, StuffsAndPadsThroughTheStuffingPath) {
  std::vector<std::uint8_t> out;
  JpegBitWriter writer(out);
  writer.put(0xFF, 8);
  writer.put(0b1111111, 7);  // the padding completes another 0xFF
  writer.pad();
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x00}));
  std::vector<std::uint8_t> out2;
  JpegBitWriter writer2(out2);
  writer2.put(0b101, 3);
  writer2.pad();
  EXPECT_EQ(out2, (std::vector<std::uint8_t>{0xBF}));
}

}  // namespace
