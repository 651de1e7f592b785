// The encoder's kernels: each set (plain, and AVX2 where the processor has
// it) gives the plain transform's, conversion's and downsampling's values,
// and whole files encoded with either set are the same bytes, over pictures
// of sizes that are not multiples of the block in grey and 4:2:0.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/codecs/JpegBitWriter.h"
#include "imaging/codecs/JpegEncodeKernels.h"
#include "imaging/codecs/JpegEncoder.h"
#include "imaging/codecs/JpegTables.h"
#include "imaging/core/ColorModel.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace jpeg;

namespace {

// Feeds the same input to each kernel set from kernelSets() and compares the output with a
// reference: forwardDct() for the transform, RgbToCcir() for colour, a sum worked out in the test
// for downsampling, and the plain set's file for whole encodes. For those, planesOf() prepares one
// picture both as Y, Cb, Cr and as red, green, blue, so that both ways into the encoder must end
// in the same bytes. JpegBitWriter takes no kernel set and is held against a bit-level model. The
// random generators have constant seeds, so a failing case repeats.
struct KernelSet {
  const char* name;
  const EncodeKernels* kernels;
};

// Every set this processor runs: the plain one always, the AVX2 one where it has AVX2.
std::vector<KernelSet> kernelSets() {
  std::vector<KernelSet> sets;
  // At() gives null for a level that has no set here; the level is then left out and the tests
  // simply loop over fewer sets.
  for (imaging::VectorLevel level : imaging::kVectorLevels)
    if (const EncodeKernels* kernels = EncodeKernels::Sets().At(level))
      sets.push_back({imaging::VectorLevelName(level), kernels});
  return sets;
}

// The factor counts in 1/256, so 256 keeps the base table. An entry of 16 becomes 1 at factor 16,
// is raised from 0 to 1 at factor 1, and is cut from 4095 to 255 at factor 65535. The lower bound
// matters because a quantiser step of 0 could not be divided by.
std::array<std::uint16_t, 64> scaledQuant(int factor) {
  std::array<std::uint16_t, 64> q{};
  for (int k = 0; k < 64; ++k)
    q[k] = static_cast<std::uint16_t>(std::clamp((kLuminanceQuant[k] * factor) >> 8, 1, 255));
  return q;
}

TEST(JpegEncodeKernels, ForwardTransformGivesThePlainCoefficientsInZigzagOrder) {
  std::mt19937 random(5);
  // Blocks: noise, flat extremes, a checkerboard of 0 and 255, a ramp; with
  // a stride wider than the block.
  std::vector<std::array<std::uint8_t, 64>> blocks;
  for (int i = 0; i < 40; ++i) {
    std::array<std::uint8_t, 64> b;
    for (auto& s : b) s = static_cast<std::uint8_t>(random());
    blocks.push_back(b);
  }
  for (std::uint8_t flat : {0, 128, 255})
    blocks.push_back([&] {
      std::array<std::uint8_t, 64> b;
      b.fill(flat);
      return b;
    }());
  blocks.push_back([] {
    std::array<std::uint8_t, 64> b;
    // Adding k instead of the column gives the same parity, since 8 is even: k = 1 and k = 8 give
    // 255, k = 0 and k = 9 give 0.
    for (int k = 0; k < 64; ++k) b[k] = ((k / 8 + k) & 1) ? 255 : 0;
    return b;
  }());
  blocks.push_back([] {
    std::array<std::uint8_t, 64> b;
    for (int k = 0; k < 64; ++k) b[k] = static_cast<std::uint8_t>(4 * k);
    return b;
  }());
  // The ends are extreme tables: factor 1 brings entries below 512 down to 1, and 65535 takes
  // entries from 1 up to 255.
  for (int factor : {1, 16, 256, 4096, 65535}) {
    const DctMultipliers m = forwardMultipliers(scaledQuant(factor));
    for (std::size_t n = 0; n < blocks.size(); ++n) {
      // Columns 8 to 12 hold 77, which is not part of the block, so a kernel that mixes them in or
      // steps by 8 instead of 13 gives other coefficients.
      std::uint8_t wide[8 * 13];
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 13; ++c) wide[r * 13 + c] = c < 8 ? blocks[n][r * 8 + c] : 77;
      std::int16_t natural[64];
      forwardDct(wide, 13, m, natural);
      for (const KernelSet& set : kernelSets()) {
        std::int16_t zigzag[64];
        // Bit k of the mask stands for zigzag position k, not for the natural index: with only
        // positions 0 and 2 non-zero the mask is 5.
        const std::uint64_t mask = set.kernels->forwardDctZigzag(wide, 13, m, zigzag);
        for (int k = 0; k < 64; ++k) {
          ASSERT_EQ(zigzag[k], natural[kZigzag[k]])
              << set.name << " factor " << factor << " block " << n << " at " << k;
          ASSERT_EQ((mask >> k) & 1, natural[kZigzag[k]] != 0 ? 1u : 0u)
              << set.name << " block " << n << " at " << k;
        }
      }
    }
  }
}

// Every colour converts as the buffer scan does (RgbToCcir of the full
// values, rounded to the top byte), in rows that leave tails of every size.
TEST(JpegEncodeKernels, EveryColourConvertsAsTheScan) {
  const JpegColourRows tables;
  // Adding half of a top-byte step rounds to nearest: 0x12800000 gives 0x13, 0x127FFFFF gives
  // 0x12. The sum needs 64 bits, as 0xFFFFFFFF would wrap to 0 in 32; there it comes to 256 and is
  // held at 255.
  const auto top = [](DWORD v) {
    return static_cast<BYTE>(std::min<ULONGLONG>(255, (static_cast<ULONGLONG>(v) + 0x800000) >> 24));
  };
  std::vector<BYTE> red(256), green(256), blue(256), y(256), cb(256), cr(256);
  for (const KernelSet& set : kernelSets())
    for (int r = 0; r < 256; ++r)
      for (int g = 0; g < 256; ++g) {
        for (int b = 0; b < 256; ++b) {
          red[b] = static_cast<BYTE>(r);
          green[b] = static_cast<BYTE>(g);
          blue[b] = static_cast<BYTE>(b);
        }
        // Counts run from 240 to 256, which covers each remainder modulo 16. The comparison below
        // stops at count.
        const std::size_t count = 256 - static_cast<std::size_t>((r + g) % 17);
        set.kernels->convertRgb(tables, red.data(), green.data(), blue.data(), count, y.data(), cb.data(),
                                cr.data());
        for (std::size_t b = 0; b < count; ++b) {
          DWORD vy = 0, vcb = 0, vcr = 0;
          // The cast comes before the shift because 255 << 24 does not fit a signed int.
          color::RgbToCcir(static_cast<DWORD>(r) << 24, static_cast<DWORD>(g) << 24,
                           static_cast<DWORD>(b) << 24, vy, vcb, vcr);
          if (y[b] != top(vy) || cb[b] != top(vcb) || cr[b] != top(vcr)) {
            ADD_FAILURE() << set.name << " colour " << r << " " << g << " " << b;
            return;
          }
        }
      }
}

TEST(JpegEncodeKernels, DownsamplingGivesTheRoundedMeanOfEachSquare) {
  std::mt19937 random(9);
  // The count is in output samples, so each input row holds twice as many. Count 0 passes empty
  // vectors, whose data() must not be read or written; the others lie on and around multiples of
  // 16 and at odd lengths.
  for (const KernelSet& set : kernelSets())
    for (std::size_t count : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 64u, 100u, 257u}) {
      std::vector<std::uint8_t> top(2 * count), bottom(2 * count), out(count);
      for (std::size_t i = 0; i < 2 * count; ++i) {
        top[i] = static_cast<std::uint8_t>(random());
        bottom[i] = static_cast<std::uint8_t>(i % 3 ? random() : 255);
      }
      set.kernels->downsample2x2(top.data(), bottom.data(), count, out.data());
      // Adding 2 before the division rounds halves up: 1, 1, 2, 2 sum to 6 and give 2. Four
      // samples of 255 give 1022 / 4 = 255, so the result fits a byte although the sum does not.
      for (std::size_t x = 0; x < count; ++x)
        ASSERT_EQ(out[x], (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4)
            << set.name << " count " << count << " at " << x;
    }
}

struct PictureCase {
  const char* name;
  int width, height;
  bool grey;
};

// Only Blocks (64 x 48) fills whole 16 x 16 squares; the other sizes leave partial blocks at the
// right edge, the bottom or both. The names become test names, so they must be unique and made of
// letters, digits or underscores.
const PictureCase kPictures[] = {
    {"OnePixel", 1, 1, false}, {"OneGreyPixel", 1, 1, true}, {"OddColour", 37, 23, false},
    {"OddGrey", 37, 23, true}, {"Wide", 131, 9, false},      {"Tall", 9, 77, false},
    {"Blocks", 64, 48, false}, {"NearBlocks", 17, 15, true}, {"Large", 301, 203, false},
};

class JpegEncodeKernelFileTest : public ::testing::TestWithParam<PictureCase> {};

// Planes of the picture: Y, Cb, Cr converted up front, and red, green, blue.
struct Planes {
  std::vector<std::uint8_t> y, cb, cr, red, green, blue;
};

Planes planesOf(const jpegtest::Picture& p) {
  Planes planes;
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  for (auto* v : {&planes.y, &planes.cb, &planes.cr, &planes.red, &planes.green, &planes.blue}) v->resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A grey picture fills Y alone. The other planes keep the zeros from resize(), so the pointers
    // handed to the encoder still cover n samples.
    if (p.channels == 1) {
      planes.y[i] = p.pixels[i];
      continue;
    }
    planes.red[i] = p.pixels[3 * i];
    planes.green[i] = p.pixels[3 * i + 1];
    planes.blue[i] = p.pixels[3 * i + 2];
  }
  // The planes have no row padding, so the whole picture converts as one run of n samples.
  if (p.channels == 3)
    JpegColourRows().convert(planes.red.data(), planes.green.data(), planes.blue.data(), n, planes.y.data(),
                             planes.cb.data(), planes.cr.data());
  return planes;
}

TEST_P(JpegEncodeKernelFileTest, EveryKernelSetAndSourceGivesTheSameFile) {
  const PictureCase& c = GetParam();
  const jpegtest::Picture picture = jpegtest::makeTestPicture(c.width, c.height, c.grey);
  const Planes planes = planesOf(picture);
  const auto stride = static_cast<std::size_t>(c.width);
  for (int factor : {16, 256, 4096}) {
    // The plain set on ready-made Y, Cb, Cr planes is the reference. The loop below includes the
    // plain set again, which also checks its path from RGB planes.
    const std::vector<std::uint8_t> expected =
        JpegEncoder(factor, EncodeKernels::Sets().Plain())
            .encode({c.width, c.height, c.grey, planes.y.data(), planes.cb.data(), planes.cr.data(), stride});
    ASSERT_FALSE(expected.empty());
    for (const KernelSet& set : kernelSets()) {
      EXPECT_EQ(JpegEncoder(factor, *set.kernels)
                    .encode({c.width, c.height, c.grey, planes.y.data(), planes.cb.data(), planes.cr.data(),
                             stride}),
                expected)
          << set.name << " from Y, Cb, Cr planes, factor " << factor;
      // planesOf() leaves the RGB planes of a grey picture at zero, so there is nothing to encode
      // from them.
      if (c.grey) continue;
      EXPECT_EQ(JpegEncoder(factor, *set.kernels)
                    .encode({c.width, c.height, false, planes.red.data(), planes.green.data(),
                             planes.blue.data(), stride, true}),
                expected)
          << set.name << " from RGB planes converted by rows, factor " << factor;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegEncodeKernelFileTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// The word-at-a-time writer against one that stuffs byte by byte, over
// random codes dense in 1 bits so that 0xFF bytes fall at every position.
TEST(JpegBitWriter, WordsGiveTheBytesOfBitByBitWriting) {
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint8_t> out, expected;
    JpegBitWriter writer(out);
    std::uint32_t byte = 0;
    int held = 0;
    // The model collects bits from the highest down and follows each full 0xFF with 0x00.
    const auto pushBit = [&](std::uint32_t bit) {
      byte = byte << 1 | bit;
      if (++held == 8) {
        expected.push_back(static_cast<std::uint8_t>(byte));
        if (byte == 0xFF) expected.push_back(0x00);
        byte = 0;
        held = 0;
      }
    };
    const int puts = 1 + static_cast<int>(random() % 3000);
    for (int i = 0; i < puts; ++i) {
      const int count = static_cast<int>(random() % 29);
      // Even rounds use all ones, odd rounds the OR of two random words, about three ones in four.
      // Bits above count are often set too: for count 5 the model takes bits 4 to 0, so put() has
      // to ignore the rest, and for count 0 it must write nothing.
      const std::uint32_t bits = random() | (round % 2 ? random() : 0xFFFFFFFFu);
      writer.put(bits, count);
      for (int b = count - 1; b >= 0; --b) pushBit(bits >> b & 1);
    }
    while (held) pushBit(1);
    // The model has filled its last byte with ones, so held bits 101 end as 0xBF. With no bits
    // held it adds nothing, and pad() must do the same.
    writer.pad();
    EXPECT_EQ(out, expected) << "round " << round;
  }
}

}  // namespace
