// BMP writing in its five modes, read back by PIL and by our decoder.

#include <gtest/gtest.h>

#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/tests/support/BmpTestSupport.h"
#include "imaging/core/ImageGetOctreePaletteProcessor.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "platform/ByteCursor.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace bmptest;

namespace {

// Checks the bitmap writer from three sides: the header fields it stores, the pixels its files
// give to PIL and to the codec's own decoder, and the palettes that reduced colours depend on. A
// generated picture goes through encodeBmp, and the bytes are then parsed field by field, decoded,
// and compared with the source or with PIL's reading. The palette tests at the end call the octree
// processor and the nearest-entry look-up directly, with no file in between.
std::unique_ptr<CImageRgbBuffer> Picture(int width, int height, int colours = 0) {
  auto buffer = std::make_unique<CImageRgbBuffer>();
  buffer->Create(width, height);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      DWORD r = static_cast<DWORD>(x * 255 / width), g = static_cast<DWORD>(y * 255 / height),
            b = static_cast<DWORD>((x ^ y) & 0xFF);
      // Here the column alone picks the colour: a count of 6 gives reds 0, 40, 80, 120, 160 and
      // 200. Counts up to 7 keep red within a byte; with 8 it would reach 280.
      if (colours) r = static_cast<DWORD>((x % colours) * 40), g = r / 2, b = 255 - r;
      scan->WriteRGB(r << 24, g << 24, b << 24);
      scan->NextX();
    }
  }
  return buffer;
}

struct ModeCase {
  const char* name;
  DWORD mode;
  WORD bits;
  // An upper bound for the header's colours-used field, not the exact count; 0 for 24 bits also
  // pins the pixel offset at 54.
  DWORD paletteEntries;
};

class BmpEncodeMode : public ::testing::TestWithParam<ModeCase> {};

}  // namespace

TEST_P(BmpEncodeMode, WritesAFileOthersRead) {
  const ModeCase& c = GetParam();
  auto buffer = Picture(37, 21, c.mode == 1 ? 0 : 6);
  const auto file = encodeBmp(*buffer, c.mode);
  ASSERT_FALSE(file.empty());
  ByteCursor in(file);
  WORD signature = 0, bits = 0;
  DWORD size = 0, offset = 0, header = 0, used = 0;
  in.u16le(signature);
  in.u32le(size);
  in.seek(10);
  in.u32le(offset);
  in.u32le(header);
  in.seek(28);
  in.u16le(bits);
  in.seek(46);
  in.u32le(used);
  // The bytes 'B' (0x42) and 'M' (0x4D) read as one little-endian word.
  EXPECT_EQ(signature, 0x4D42);
  EXPECT_EQ(size, file.size());
  EXPECT_EQ(header, 40u);
  EXPECT_EQ(bits, c.bits);
  EXPECT_LE(used, c.paletteEntries);
  // 14 bytes of file header and 40 of info header precede the palette at 4 bytes an entry, so 16
  // entries put the pixels at 118.
  EXPECT_EQ(offset, 54 + 4 * used);

  auto decoded = decodeBmp(file);
  ASSERT_EQ(decoded.result, 0);
  const auto ours = pixelsOf(*decoded.buffer);
  const auto folder = jpegtest::scratchFolder(std::string("bmpw-") + c.name);
  ASSERT_TRUE(jpegtest::writeFile(folder / "out.bmp", file));
  Pixels pil;
  // A missing PIL fails the case here instead of skipping it.
  ASSERT_TRUE(pilInstalled());
  ASSERT_TRUE(pilPixels(folder / "out.bmp", pil));
  EXPECT_EQ(ours.rgba, pil.rgba);
  if (c.mode == CImageDibCodecProcessor::trueColors || c.mode == CImageDibCodecProcessor::colors256) {
    EXPECT_EQ(ours.rgba, pixelsOf(*buffer).rgba);  // 24 bits, and 6 colours in a 256 palette, are exact
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Modes, BmpEncodeMode,
                         ::testing::Values(ModeCase{"trueColors", 1, 24, 0}, ModeCase{"colors256", 2, 8, 256},
                                           ModeCase{"grey256", 4, 8, 256}, ModeCase{"colors16", 3, 4, 16},
                                           ModeCase{"grey16", 5, 4, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpEncode, SixteenGreysAreARampAndRowsArePadded) {
  auto buffer = Picture(3, 2);
  const auto file = encodeBmp(*buffer, CImageDibCodecProcessor::grey16);
  // Three pixels at 4 bits take 12 bits, so 2 bytes, padded to 4; with two rows and 16 palette
  // entries the file is 54 + 64 + 8 = 126 bytes.
  ASSERT_EQ(file.size(), 54u + 16 * 4 + 2 * 4);
  // The ramp steps by 16, so its last entry is 240 and not 255.
  for (int i = 0; i < 16; ++i) {
    const std::size_t at = 54 + static_cast<std::size_t>(i) * 4;
    EXPECT_EQ(file[at], i << 4);
    EXPECT_EQ(file[at + 1], i << 4);
    EXPECT_EQ(file[at + 2], i << 4);
    EXPECT_EQ(file[at + 3], 0);
  }
}

TEST(BmpEncode, WithoutFileHeaderStartsAtTheInfoHeaderAndReadsBack) {
  auto buffer = Picture(9, 4);
  const auto file =
      encodeBmp(*buffer, CImageDibCodecProcessor::trueColors, CImageDibCodecProcessor::kNoFileHeader);
  ASSERT_GE(file.size(), 4u);
  // The low byte of the info header's own size, which comes first once the file header is left
  // out.
  EXPECT_EQ(file[0], 40);
  auto decoded = decodeBmp(file, CImageDibCodecProcessor::kNoFileHeader);
  ASSERT_EQ(decoded.result, 0);
  EXPECT_EQ(pixelsOf(*decoded.buffer).rgba, pixelsOf(*buffer).rgba);
  const auto bare =
      encodeBmp(*buffer, CImageDibCodecProcessor::trueColors,
                CImageDibCodecProcessor::kNoFileHeader | CImageDibCodecProcessor::kNoInfoHeader);
  // Only rows remain: 9 pixels of 3 bytes are 27, padded to 28, times 4 rows.
  EXPECT_EQ(bare.size(), 4u * 28);
}

TEST(OctreePalette, FewColoursComeOutExactlyMostFrequentFirst) {
  CImageRgbBuffer buffer;
  buffer.Create(10, 1);
  auto scan = buffer.CreateScan();
  for (int x = 0; x < 10; ++x) {
    // Red 0x20 fills seven pixels, 0xC0 two and 0x80 one. The middle value is the rarest, so a
    // palette sorted by value would fail the checks below.
    const DWORD v = x < 7 ? 0x20000000u : x < 9 ? 0xC0000000u : 0x80000000u;
    scan->WriteRGB(v, 0, 0xFF000000u);
    scan->NextX();
  }
  CImageGetOctreePaletteProcessor octree;
  octree.SetMaxColors(16);
  octree.AddInput(&buffer);
  EXPECT_EQ(octree.Process(), 0);
  const auto palette = octree.TakePalette();
  ASSERT_EQ(palette->GetEntryCount(), 3u);
  EXPECT_EQ(palette->Entries()[0].red, 0x20);
  EXPECT_EQ(palette->Entries()[1].red, 0xC0);
  EXPECT_EQ(palette->Entries()[2].red, 0x80);
  EXPECT_EQ(palette->Entries()[2].blue, 0xFF);
}

TEST(OctreePalette, ManyColoursStayWithinTheLimit) {
  auto buffer = Picture(64, 64);
  for (int limit : {2, 16, 256}) {
    CImageGetOctreePaletteProcessor octree;
    octree.SetMaxColors(limit);
    octree.AddInput(buffer.get());
    octree.Process();
    const auto palette = octree.TakePalette();
    EXPECT_GE(palette->GetEntryCount(), 1u);
    EXPECT_LE(palette->GetEntryCount(), static_cast<std::size_t>(limit));
  }
}

TEST(ColorPalette, NearestEntryPrefersTheLowestIndexOnTies) {
  CColorPalette palette({{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 0, 0, 0}});
  EXPECT_EQ(palette.GetNearestPaletteIndex(0x000000u), 0u);
  // Red is the low byte, so 9 lies 1 away from entries 1 and 2 and 9 away from entry 0; the equal
  // pair resolves to 1.
  EXPECT_EQ(palette.GetNearestPaletteIndex(0x000009u), 1u);
  // An empty palette still answers 0, so a caller must check the count before using the index.
  EXPECT_EQ(CColorPalette().GetNearestPaletteIndex(0x123456u), 0u);
}
