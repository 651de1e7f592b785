// The decoder's fast kernels against plain forms of the same computation:
// the one-lookup Huffman decode of a code with its extra bits against the
// symbol then the bits, the bit reader (which refills eight bytes at once)
// against a byte-by-byte unstuffing of the data, and the non-zero flags of
// a block on SSE2, the loop-free search for the n-th flag, and the AVX2 widening of half-width chroma rows
// against the plain loops.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imaging/codecs/JpegBitReader.h"
#include "imaging/codecs/JpegDecodeKernels.h"
#include "imaging/codecs/JpegHuffmanDecodeTable.h"
#include "imaging/codecs/JpegNonZeroMask.h"
#include "imaging/codecs/JpegTables.h"

using namespace jpeg;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TableCase {
  const char* name;
  std::array<std::uint8_t, 16> counts;
  std::vector<std::uint8_t> symbols;
};

TableCase fromSpec(const char* name, const HuffmanSpec& spec) {
  return {name, spec.counts, std::vector<std::uint8_t>(spec.symbols, spec.symbols + spec.symbolCount)};
}

std::vector<TableCase> tables() {
  std::vector<TableCase> cases = {
      fromSpec("luminance DC", kLuminanceDc), fromSpec("chrominance DC", kChrominanceDc),
      fromSpec("luminance AC", kLuminanceAc), fromSpec("chrominance AC", kChrominanceAc)};
  // One code of each length 1..16, symbols with every extra-bit count: codes
  // and extra bits that fit the lookup, straddle it and pass it.
  TableCase lengths{"one code per length", {}, {}};
  for (int l = 0; l < 16; ++l) {
    lengths.counts[l] = 1;
    lengths.symbols.push_back(static_cast<std::uint8_t>((l * 0x13) & 0xFF));
  }
  cases.push_back(lengths);
  // An incomplete table: many bit sequences are no code.
  cases.push_back({"sparse", {0, 1, 0, 0, 1, 0, 0, 0, 1}, {0x0A, 0x31, 0xF0}});
  return cases;
}

// Random entropy data with stuffed 0xFF 0x00 pairs, fill bytes and, at the
// end, a marker or nothing.
Bytes entropyData(std::mt19937& random, std::size_t size, bool marker) {
  Bytes data;
  while (data.size() < size) {
    const unsigned r = random() % 16;
    if (r == 0) {
      data.push_back(0xFF);
      data.push_back(0x00);
    } else if (r == 1) {
      data.insert(data.end(), {0xFF, 0xFF, 0x00});
    } else {
      data.push_back(static_cast<std::uint8_t>(random() % (r < 4 ? 256 : 255)));
      if (data.back() == 0xFF) data.push_back(0x00);
    }
  }
  if (marker) data.insert(data.end(), {0xFF, 0xD9, 0x12, 0x34});
  return data;
}

class JpegHuffmanFastDecode : public testing::TestWithParam<TableCase> {};

TEST_P(JpegHuffmanFastDecode, GivesTheSymbolThenItsBits) {
  const TableCase& c = GetParam();
  JpegHuffmanDecodeTable table;
  ASSERT_TRUE(table.build(c.counts, c.symbols));
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    const Bytes data = entropyData(random, 1 + random() % 300, round % 2 == 0);
    JpegBitReader fast, plain;
    fast.start(data, 0);
    plain.start(data, 0);
    for (int n = 0; n < 400; ++n) {
      int value = 12345;
      const int symbol = fast.decodeValue(table, value);
      const int expected = plain.decode(table);
      ASSERT_EQ(symbol, expected) << c.name << " round " << round << " code " << n;
      if (expected < 0) break;
      ASSERT_EQ(value, plain.receiveExtend(expected & 15)) << c.name << " round " << round << " code " << n;
      ASSERT_EQ(fast.overrun(), plain.overrun());
      ASSERT_EQ(fast.peek(16), plain.peek(16));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, JpegHuffmanFastDecode, testing::ValuesIn(tables()),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The data bits a reader must give: 0xFF 0x00 is 0xFF, 0xFF fill bytes are
// skipped, another 0xFF xx ends the data; then zero bits.
std::vector<int> unstuffedBits(const Bytes& data, std::uint8_t& marker) {
  std::vector<int> bits;
  marker = 0;
  for (std::size_t p = 0; p < data.size(); ++p) {
    std::uint8_t byte = data[p];
    if (byte == 0xFF) {
      std::size_t q = p + 1;
      while (q < data.size() && data[q] == 0xFF) ++q;
      if (q < data.size() && data[q] != 0x00) {
        marker = data[q];
        break;
      }
      p = q;
    }
    for (int b = 7; b >= 0; --b) bits.push_back((byte >> b) & 1);
  }
  return bits;
}

TEST(JpegBitReaderRefill, GivesTheUnstuffedBitsInReadsOfEverySize) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const Bytes data = entropyData(random, random() % 120, round % 3 != 0);
    std::uint8_t marker = 0;
    const std::vector<int> expected = unstuffedBits(data, marker);
    JpegBitReader reader;
    reader.start(data, 0);
    std::size_t at = 0;
    while (at < expected.size() + 40) {
      const int n = 1 + static_cast<int>(random() % 16);
      const std::uint32_t got = reader.bits(n);
      std::uint32_t want = 0;
      for (int i = 0; i < n; ++i, ++at) want = want << 1 | (at < expected.size() ? expected[at] : 0);
      ASSERT_EQ(got, want) << "round " << round << " bit " << at;
      ASSERT_EQ(reader.overrun(), at > expected.size()) << "round " << round << " bit " << at;
    }
    EXPECT_EQ(reader.marker(), marker) << "round " << round;
  }
}

TEST(JpegNonZeroMask, SetsTheBitOfEveryNonZeroCoefficient) {
  std::mt19937 random(3);
  std::vector<std::array<std::int16_t, 64>> blocks(1);  // all zero
  for (int k = 0; k < 64; ++k) {
    std::array<std::int16_t, 64> one{};
    one[k] = static_cast<std::int16_t>(k % 2 ? -32768 : 1);
    blocks.push_back(one);
  }
  for (int n = 0; n < 200; ++n) {
    std::array<std::int16_t, 64> b{};
    for (auto& v : b)
      v = random() % 3 ? 0 : static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
    blocks.push_back(b);
  }
  for (const auto& block : blocks) {
    std::uint64_t expected = 0;
    for (int i = 0; i < 64; ++i)
      if (block[i] != 0) expected |= std::uint64_t{1} << i;
    ASSERT_EQ(nonZeroMaskPlain(block.data()), expected);
#if defined(__SSE2__)
    ASSERT_EQ(nonZeroMaskSse2(block.data()), expected);
#endif
  }
}

TEST(JpegNthSetBit, FindsTheBitWithNSetBitsBelowIt) {
  std::mt19937_64 random(9);
  std::vector<std::uint64_t> words = {
      0, 1, ~std::uint64_t{0}, std::uint64_t{1} << 63, 0x8000000000000001ull, 0x00FF00FF00FF00FFull};
  for (int n = 0; n < 300; ++n) words.push_back(random() & random());
  for (std::uint64_t w : words)
    for (int n = 0; n < 64; ++n) {
      int expected = 64;
      for (int bit = 0, seen = 0; bit < 64; ++bit)
        if (w >> bit & 1 && seen++ == n) {
          expected = bit;
          break;
        }
      ASSERT_EQ(nthSetBit(w, n), expected) << std::hex << w << " n " << std::dec << n;
    }
}

TEST(JpegWidenRow, EveryFactorAndWidthRepeatsEachSample) {
  std::vector<std::uint8_t> in(300);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (int factor : {1, 2, 4}) {
    for (int width = 1; width <= 300; ++width) {
      std::vector<BYTE> expected(width + 8, 0xEE), selected(width + 8, 0xEE);
      for (int x = 0; x < width; ++x) expected[x] = in[x / factor];
      DecodeKernels::Sets().Selected().widenRow(in.data(), selected.data(), width, factor);
      ASSERT_EQ(selected, expected) << "selected, factor " << factor << " width " << width;
      // The vector kernels only run where the processor has them.
      for (imaging::VectorLevel level : imaging::kVectorLevels) {
        const DecodeKernels* kernels = DecodeKernels::Sets().At(level);
        if (!kernels) continue;
        std::vector<BYTE> out(width + 8, 0xEE);
        kernels->widenRow(in.data(), out.data(), width, factor);
        ASSERT_EQ(out, expected) << imaging::VectorLevelName(level) << ", factor " << factor << " width "
                                 << width;
      }
    }
  }
}

}  // namespace
