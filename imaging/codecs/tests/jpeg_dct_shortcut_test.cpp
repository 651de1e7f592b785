// The inverse transform's shortcuts for blocks and rows that hold only their
// first value, and its AVX2 kernel, give the reference transform's bytes, over blocks of every
// shape: DC only, one coefficient anywhere, sparse rows and columns, dense
// and hostile values, under fine and coarse quantisation.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/codecs/JpegDct.h"
#include "imaging/codecs/JpegDecodeKernels.h"
#include "imaging/codecs/JpegTables.h"

namespace {

using Block = std::array<std::int16_t, 64>;

std::vector<Block> blocksOfEveryShape() {
  std::vector<Block> blocks;
  for (int dc : {-32768, -2048, -1024, -1, 0, 1, 7, 100, 1023, 2047, 32767}) {
    Block b{};
    b[0] = static_cast<std::int16_t>(dc);
    blocks.push_back(b);
  }
  for (int k = 1; k < 64; ++k)
    for (int v : {-300, -1, 1, 55}) {
      Block b{};
      b[0] = 40;
      b[k] = static_cast<std::int16_t>(v);
      blocks.push_back(b);
    }
  std::mt19937 random(23);
  for (int n = 0; n < 400; ++n) {
    Block b{};
    // Between one and all coefficients set, in the low or in any frequencies.
    const int count = 1 + static_cast<int>(random() % 64), reach = n % 2 ? 64 : 10;
    for (int i = 0; i < count; ++i)
      b[random() % reach] = static_cast<std::int16_t>(static_cast<int>(random() % 4096) - 2048);
    blocks.push_back(b);
  }
  for (int row = 0; row < 8; ++row) {
    Block b{};
    for (int col = 0; col < 8; ++col) b[row * 8 + col] = static_cast<std::int16_t>(col % 2 ? 32767 : -32768);
    blocks.push_back(b);
  }
  return blocks;
}

TEST(JpegInverseDctKernels, EveryBlockGivesTheReferenceBytes) {
  std::array<std::uint16_t, 64> fine{}, coarse{};
  fine.fill(1);
  for (int k = 0; k < 64; ++k)
    coarse[k] = static_cast<std::uint16_t>(std::min(255, jpeg::kLuminanceQuant[k] * 3));
  for (const auto& quant : {fine, jpeg::kLuminanceQuant, jpeg::kChrominanceQuant, coarse}) {
    const jpeg::DctMultipliers multipliers = jpeg::inverseMultipliers(quant);
    for (const Block& block : blocksOfEveryShape()) {
      // Written into a wider plane, so that a write past the block's columns shows.
      std::array<std::uint8_t, 8 * 12> reference{};
      reference.fill(0xA5);
      jpeg::inverseDctReference(block.data(), multipliers, reference.data() + 2, 12);
      // The vector kernels only run where the processor has them; the plain
      // one is compared on every machine.
      for (imaging::VectorLevel level : imaging::kVectorLevels) {
        const jpeg::DecodeKernels* kernels = jpeg::DecodeKernels::Sets().At(level);
        if (!kernels) continue;
        std::array<std::uint8_t, 8 * 12> out{};
        out.fill(0xA5);
        kernels->inverseDct(block.data(), multipliers, out.data() + 2, 12);
        ASSERT_EQ(out, reference) << imaging::VectorLevelName(level) << ", block starting " << block[0] << " "
                                  << block[1] << " " << block[8];
      }
    }
  }
}

}  // namespace
