// The bitmap writer's nearest-entry search picks the entry the palette's own
// look-up picks (least squared distance, lowest index on ties) for every
// colour of a sample grid, over palettes with repeated entries, equal
// distances, one entry, none, and more colours than its answer table holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codecs/DibNearestColour.h"
#include "imaging/core/ColorPalette.h"

namespace {

struct PaletteCase {
  const char* name;
  std::vector<PaletteEntry> entries;
};

PaletteEntry Entry(int r, int g, int b) {
  return {static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 0};
}

std::vector<PaletteEntry> Scattered(int count, unsigned seed) {
  std::vector<PaletteEntry> p;
  unsigned v = seed;
  for (int i = 0; i < count; ++i) {
    v = v * 1103515245u + 12345u;
    p.push_back(Entry(v >> 24, v >> 16, v >> 8));
  }
  return p;
}

std::vector<PaletteEntry> GreyRamp(int count) {
  std::vector<PaletteEntry> p;
  const int shift = count == 16 ? 4 : 0;
  for (int i = 0; i < count; ++i) p.push_back(Entry(i << shift, i << shift, i << shift));
  return p;
}

// Entries in pairs at equal distance from the colours between them, and repeated.
std::vector<PaletteEntry> Ties() {
  std::vector<PaletteEntry> p;
  for (int i = 0; i < 8; ++i) {
    p.push_back(Entry(100 + 2 * i, 50, 50));
    p.push_back(Entry(100, 50 + 2 * i, 50));
    p.push_back(Entry(100, 50, 50 + 2 * i));
  }
  p.push_back(Entry(100, 50, 50));
  p.push_back(Entry(0, 0, 0));
  p.push_back(Entry(0, 0, 0));
  return p;
}

const PaletteCase kPalettes[] = {
    {"Empty", {}},
    {"OneEntry", {Entry(10, 200, 30)}},
    {"Sixteen", Scattered(16, 7)},
    {"Full", Scattered(256, 11)},
    {"GreyRamp16", GreyRamp(16)},
    {"GreyRamp256", GreyRamp(256)},
    {"TiesAndRepeats", Ties()},
};

class DibNearestColourTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(DibNearestColourTest, PicksThePalettesOwnNearestEntry) {
  const CColorPalette palette(GetParam().entries);
  dib::NearestColour nearest(GetParam().entries);
  // Asked twice: the second answer comes from the table (or after a slot was reused).
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < 256; r += 5)
      for (int g = 0; g < 256; g += 3)
        for (int b = 0; b < 256; b += 7) {
          const DWORD colour =
              static_cast<DWORD>(b) << 16 | static_cast<DWORD>(g) << 8 | static_cast<DWORD>(r);
          ASSERT_EQ(nearest.Index(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)),
                    palette.GetNearestPaletteIndex(colour))
              << r << "," << g << "," << b;
        }
  for (int d = 0; d < 20; ++d)  // around the tied entries
    ASSERT_EQ(nearest.Index(static_cast<BYTE>(99 + d), 51, static_cast<BYTE>(49 + d / 2)),
              palette.GetNearestPaletteIndex(static_cast<DWORD>(49 + d / 2) << 16 | 51u << 8 |
                                             static_cast<DWORD>(99 + d)));
}

INSTANTIATE_TEST_SUITE_P(Palettes, DibNearestColourTest, ::testing::ValuesIn(kPalettes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
