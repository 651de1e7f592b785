// Every vector row kernel the processor runs gives the same bytes as the
// plain one, over widths around the vector sizes, unaligned rows and planes,
// and 32-bit rows with and without the overlay plane.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codecs/DibRowKernels.h"

namespace {

using Bytes = std::vector<BYTE>;
using imaging::VectorLevel;

// Compares vector row kernels with the plain ones for splitting BGR rows into planes and merging
// planes back into rows. Each test gives both versions the same patterned input and compares their
// whole output buffers, including the bytes outside the row. The plain kernel is also checked
// against the input at one position, because agreement alone would not reveal a channel order that
// both got wrong.
const dib::RowKernels& Plain() { return dib::RowKernels::Sets().Plain(); }

struct Kernels {
  const char* name;
  // Null when the processor lacks this vector level.
  const dib::RowKernels* kernels;
};

class DibRowKernelsTest : public ::testing::TestWithParam<Kernels> {
 protected:
  // A skip in SetUp keeps the test body from running, so the bodies can use the kernels pointer
  // without checking it.
  void SetUp() override {
    if (!GetParam().kernels) GTEST_SKIP() << GetParam().name << " is not supported by this processor";
  }
};

// Sizes one below, at and one above 4, 16, 32, 48 and 64 test the hand-over from whole vectors to
// leftover pixels; 0 covers an empty row.
constexpr std::size_t kWidths[] = {0, 1, 3, 4, 5, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 97, 1000, 1027};
// Starts of rows and planes inside their buffers: aligned and not.
constexpr std::size_t kOffsets[] = {0, 1, 7};

// Repeatable bytes: the same count and seed give the same data, while different seeds keep the
// planes distinct so that a swap shows.
Bytes Pattern(std::size_t count, unsigned seed) {
  Bytes b(count);
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<BYTE>((i * 2654435761u + seed * 40503u) >> 7);
  return b;
}

// Planes with a guard byte pattern after them, so a kernel writing past the
// width shows.
struct Planes {
  // The bytes before the offset hold the guard value too, so a write ahead of the plane is also
  // caught. The offset used for the sizes is the parameter; the member is set only after bytes.
  explicit Planes(std::size_t width, std::size_t offset)
      : bytes(4, Bytes(offset + width + 40, 0xA5)), offset(offset) {}
  BYTE* at(int plane) { return bytes[static_cast<std::size_t>(plane)].data() + offset; }
  std::vector<Bytes> bytes;
  std::size_t offset;
};

TEST_P(DibRowKernelsTest, SplittingBgr24RowsGivesThePlainBytes) {
  for (std::size_t width : kWidths)
    for (std::size_t offset : kOffsets) {
      const Bytes row = Pattern(offset + 3 * width + 8, static_cast<unsigned>(width));
      Planes fast(width, offset), plain(width, offset);
      GetParam().kernels->splitBgr24(row.data() + offset, width, fast.at(0), fast.at(1), fast.at(2));
      Plain().splitBgr24(row.data() + offset, width, plain.at(0), plain.at(1), plain.at(2));
      EXPECT_EQ(fast.bytes, plain.bytes) << "width " << width << " offset " << offset;
      if (width > 0) {
        // The last pixel starts at offset + 3 * (width - 1) and red is 2 bytes further on: width 5
        // at offset 1 gives index 15.
        EXPECT_EQ(plain.at(0)[width - 1], row[offset + 3 * width - 1]);  // red is the third byte
      }
    }
}

TEST_P(DibRowKernelsTest, SplittingBgra32RowsGivesThePlainBytes) {
  for (bool overlay : {false, true})
    for (std::size_t width : kWidths)
      for (std::size_t offset : kOffsets) {
        const Bytes row = Pattern(offset + 4 * width + 8, static_cast<unsigned>(width) + 5);
        Planes fast(width, offset), plain(width, offset);
        GetParam().kernels->splitBgra32(row.data() + offset, width, fast.at(0), fast.at(1), fast.at(2),
                                        overlay ? fast.at(3) : nullptr);
        Plain().splitBgra32(row.data() + offset, width, plain.at(0), plain.at(1), plain.at(2),
                            overlay ? plain.at(3) : nullptr);
        EXPECT_EQ(fast.bytes, plain.bytes)
            << "width " << width << " offset " << offset << " overlay " << overlay;
        if (overlay && width > 0) {
          // The overlay plane holds the inverse of the row's fourth byte, so 255 there becomes 0.
          EXPECT_EQ(plain.at(3)[0], 255 - row[offset + 3]);
        }
      }
}

TEST_P(DibRowKernelsTest, MergingPlanesIntoBgr24RowsGivesThePlainBytes) {
  for (std::size_t width : kWidths)
    for (std::size_t offset : kOffsets) {
      // These planes end exactly at the width, so a kernel reading further would leave the
      // vector's storage.
      const Bytes red = Pattern(offset + width, 1), green = Pattern(offset + width, 2),
                  blue = Pattern(offset + width, 3);
      // The 40 spare bytes keep 0x5A unless a kernel writes past the row.
      Bytes fast(offset + 3 * width + 40, 0x5A), plain = fast;
      GetParam().kernels->mergeBgr24(red.data() + offset, green.data() + offset, blue.data() + offset, width,
                                     fast.data() + offset);
      Plain().mergeBgr24(red.data() + offset, green.data() + offset, blue.data() + offset, width,
                         plain.data() + offset);
      EXPECT_EQ(fast, plain) << "width " << width << " offset " << offset;
      if (width > 0) {
        EXPECT_EQ(plain[offset], blue[offset]);
      }
    }
}

// Best comes from a reference, so its pointer is not null and that case is not skipped.
INSTANTIATE_TEST_SUITE_P(Kernels, DibRowKernelsTest,
                         ::testing::Values(Kernels{"Ssse3", dib::RowKernels::Sets().At(VectorLevel::Ssse3)},
                                           Kernels{"Avx2", dib::RowKernels::Sets().At(VectorLevel::Avx2)},
                                           Kernels{"Best", &dib::RowKernels::Sets().Best()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
