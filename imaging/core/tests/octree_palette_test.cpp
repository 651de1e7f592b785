// The octree palette: the whole-row path over a buffer's own planes chooses
// the same palette as the per-pixel scan path, and both the palette the
// chooser has always chosen.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "imaging/core/FastPaths.h"
#include "imaging/core/ImageChannelScan.h"
#include "imaging/core/ImageGetOctreePaletteProcessor.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"

namespace {

struct Rgb {
  BYTE r, g, b;
};
using Painter = std::function<Rgb(int x, int y)>;

Rgb Gradient(int x, int y) {
  return {static_cast<BYTE>(x * 1 + y * 3 + ((x ^ y) & 15)),
          static_cast<BYTE>(x * 2 + y * 2 + ((x ^ y) & 15)), static_cast<BYTE>(x * 3 + y + ((x ^ y) & 15))};
}

Rgb Noise(int x, int y) {
  DWORD v = static_cast<DWORD>(x) * 2654435761u ^ static_cast<DWORD>(y) * 40503u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16)};
}

// Runs of five colours, some repeated across rows, as a logo has.
Rgb FewColours(int x, int y) {
  static constexpr Rgb kInk[] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 40}, {200, 30, 41}, {10, 90, 250}};
  return kInk[((x / 3) + (y / 2)) % 5];
}

Rgb OneColour(int, int) { return {17, 130, 222}; }

struct PictureCase {
  const char* name;
  int width, height;
  Painter paint;
  bool grey;
  bool overlay;
  // The palettes the chooser chose before rows were read in bulk, for 2, 16
  // and 256 colours (a hash of the entries).
  std::array<ULONGLONG, 3> expected;
};

std::unique_ptr<CImageBuffer> Paint(const PictureCase& c) {
  std::unique_ptr<CImageBuffer> buffer;
  if (c.grey)
    buffer = std::make_unique<CImageLuminanceBuffer>();
  else
    buffer = std::make_unique<CImageRgbBuffer>();
  buffer->Create(c.width, c.height);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < c.height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < c.width; ++x) {
      const Rgb p = c.paint(x, y);
      if (c.grey)
        scan->WriteLuminance(static_cast<DWORD>(p.g) << 24);
      else
        scan->WriteRGB(static_cast<DWORD>(p.r) << 24, static_cast<DWORD>(p.g) << 24,
                       static_cast<DWORD>(p.b) << 24);
      scan->NextX();
    }
  }
  if (c.overlay) {
    auto overlay = buffer->CreateChannelScan(CImageBuffer::kOverlaySlot);
    for (int y = 0; y < c.height; ++y) {
      overlay->MoveTo(0, y);
      for (int x = 0; x < c.width; ++x) {
        overlay->Set(static_cast<DWORD>((x * 7 + y) & 0xFF) << 24);
        overlay->NextX();
      }
    }
  }
  return buffer;
}

std::vector<PaletteEntry> Choose(const CImageBuffer& buffer, int colours, bool fast) {
  imaging::SetFastPathsEnabled(fast);
  CImageGetOctreePaletteProcessor octree;
  octree.SetMaxColors(colours);
  octree.AddInput(const_cast<CImageBuffer*>(&buffer));
  EXPECT_EQ(octree.Process(), 0);
  imaging::SetFastPathsEnabled(true);
  return octree.TakePalette()->Entries();
}

ULONGLONG Hash(const std::vector<PaletteEntry>& entries) {
  ULONGLONG h = 1469598103934665603ull;
  for (const PaletteEntry& e : entries)
    for (BYTE v : {e.red, e.green, e.blue, e.flags}) h = (h ^ v) * 1099511628211ull;
  return h ^ entries.size();
}

std::string Text(const std::vector<PaletteEntry>& entries) {
  std::string out;
  for (const PaletteEntry& e : entries)
    out += std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue) + " ";
  return out;
}

constexpr int kColours[] = {2, 16, 256};

class OctreePaletteRows : public ::testing::TestWithParam<PictureCase> {};

}  // namespace

TEST_P(OctreePaletteRows, ChoosesThePaletteOfThePerPixelPath) {
  const PictureCase& c = GetParam();
  const auto buffer = Paint(c);
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    const auto rows = Choose(*buffer, kColours[i], true);
    const auto pixels = Choose(*buffer, kColours[i], false);
    EXPECT_EQ(Text(rows), Text(pixels)) << kColours[i] << " colours";
    EXPECT_EQ(Hash(pixels), c.expected[i]) << kColours[i] << " colours";
    EXPECT_LE(rows.size(), static_cast<std::size_t>(kColours[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, OctreePaletteRows,
    ::testing::Values(
        PictureCase{"OnePixel",
                    1,
                    1,
                    Gradient,
                    false,
                    false,
                    {3554543661169652018ull, 3554543661169652018ull, 3554543661169652018ull}},
        PictureCase{"OddWidthGradient",
                    37,
                    21,
                    Gradient,
                    false,
                    false,
                    {2727561991297400956ull, 11119056591014807198ull, 2187206399927114804ull}},
        PictureCase{"ManyColours",
                    301,
                    203,
                    Gradient,
                    false,
                    false,
                    {10481420748889324749ull, 3899655937096501603ull, 9825645278443738035ull}},
        PictureCase{"Noise",
                    257,
                    129,
                    Noise,
                    false,
                    false,
                    {10716651290194238015ull, 7469444447950189800ull, 14669558246908603045ull}},
        PictureCase{"FewColours",
                    99,
                    31,
                    FewColours,
                    false,
                    false,
                    {13591691667852998957ull, 75150303916333104ull, 75150303916333104ull}},
        PictureCase{"OneColour",
                    45,
                    7,
                    OneColour,
                    false,
                    false,
                    {15343773963467967987ull, 15343773963467967987ull, 15343773963467967987ull}},
        PictureCase{"OneColumn",
                    1,
                    300,
                    Noise,
                    false,
                    false,
                    {7107799934457611609ull, 10259032576479285093ull, 14911286842660942827ull}},
        PictureCase{"Grey",
                    123,
                    45,
                    Gradient,
                    true,
                    false,
                    {17602832724671637407ull, 13457490934390607876ull, 12851795105364522971ull}},
        PictureCase{"GreyOneLevel",
                    31,
                    3,
                    OneColour,
                    true,
                    false,
                    {10350582983587850984ull, 10350582983587850984ull, 10350582983587850984ull}},
        PictureCase{"WithOverlay",
                    77,
                    33,
                    Gradient,
                    false,
                    true,
                    {10600018419968271039ull, 8058255388856656029ull, 16258919496280958507ull}},
        PictureCase{"FewColoursWithOverlay",
                    64,
                    8,
                    FewColours,
                    false,
                    true,
                    {13187779427819188751ull, 5651653057682279868ull, 5651653057682279868ull}}),
    [](const auto& info) { return std::string(info.param.name); });

// A buffer whose planes are not one byte a sample is read through its scan
// and counted just the same.
TEST(OctreePalette, WideSamplesChooseTheSamePaletteAsBytes) {
  CImageRgbBuffer bytes, wide;
  bytes.Create(50, 20);
  wide.Create(50, 20, 2);
  for (CImageBuffer* buffer : {static_cast<CImageBuffer*>(&bytes), static_cast<CImageBuffer*>(&wide)}) {
    auto scan = buffer->CreateScan();
    for (int y = 0; y < 20; ++y) {
      scan->MoveTo(0, y);
      for (int x = 0; x < 50; ++x) {
        const Rgb p = Noise(x, y);
        scan->WriteRGB(static_cast<DWORD>(p.r) << 24, static_cast<DWORD>(p.g) << 24,
                       static_cast<DWORD>(p.b) << 24);
        scan->NextX();
      }
    }
  }
  EXPECT_EQ(Text(Choose(bytes, 16, true)), Text(Choose(wide, 16, true)));
}
