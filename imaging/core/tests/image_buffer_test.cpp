// Buffers, channels and channel cursors: creation, subsampling, tiles,
// physical size, tags, copies and the serialised form.

#include <gtest/gtest.h>

#include "imaging/core/Archive.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageBufferLibrary.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageHlsBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/InvalidArgException.h"
#include "imaging/core/MemFile.h"
#include "imaging/core/tests/support/BufferTestSupport.h"

namespace {

using buffertest::FillRgb;
using buffertest::Store;

int LoadCause(const std::vector<BYTE>& bytes) {
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  CImageRgbBuffer buffer;
  try {
    buffer.Serialize(ar);
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return CArchiveException::none;
}

}  // namespace

TEST(ImageBuffer, EmptyCreateSucceedsWithoutChannels) {
  CImageRgbBuffer buffer;
  EXPECT_TRUE(buffer.Create(0, 0, 1));
  for (int slot = 0; slot < CImageBuffer::kSlotCount; ++slot) EXPECT_EQ(buffer.GetChannel(slot), nullptr);
}

TEST(ImageBuffer, UnsupportedSampleSizeFailsAndLeavesNoChannels) {
  CImageRgbBuffer buffer;
  EXPECT_FALSE(buffer.Create(4, 4, 3));
  for (int slot = 0; slot < CImageBuffer::kSlotCount; ++slot) EXPECT_EQ(buffer.GetChannel(slot), nullptr);
}

TEST(ImageBuffer, CreateMakesTheModelSlotsAndTheLabelPlaneHasFourByteSamples) {
  CImageRgbBuffer buffer;
  ASSERT_TRUE(buffer.Create(5, 3, 1));
  for (int slot : {6, 7, 8, 19}) ASSERT_NE(buffer.GetChannel(slot), nullptr) << slot;
  EXPECT_EQ(buffer.GetChannel(6)->GetBytesPerSample(), 1);
  EXPECT_EQ(buffer.GetChannel(20)->GetBytesPerSample(), 4);
  EXPECT_FALSE(buffer.AddChannel(6, 1, 1, 1, 0, 0));
  EXPECT_FALSE(buffer.IsGrey());
  EXPECT_THROW(buffer.GetChannel(21), CInvalidArgException);
  CImageLuminanceBuffer grey;
  ASSERT_TRUE(grey.Create(2, 2));
  EXPECT_TRUE(grey.IsGrey());
}

struct FactorCase {
  LONG requested;
  LONG factor;
  int log;
};

class ChannelFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ChannelFactor, IsTheLargestPowerOfTwoNotAboveTheRequest) {
  CImageChannel channel;
  ASSERT_TRUE(channel.Init(16, 16, 1, GetParam().requested, GetParam().requested, 0, 0, 0));
  EXPECT_EQ(channel.GetHFactor(), GetParam().factor);
  EXPECT_EQ(channel.GetHLog(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Factors, ChannelFactor,
                         ::testing::Values(FactorCase{1, 1, 0}, FactorCase{2, 2, 1}, FactorCase{3, 2, 1},
                                           FactorCase{4, 4, 2}, FactorCase{5, 4, 2}, FactorCase{7, 4, 2},
                                           FactorCase{8, 8, 3}));

struct InitCase {
  const char* name;
  LONG width, height;
  int sampleSize;
  LONG hFactor, vFactor;
};

class ChannelInitRefusal : public ::testing::TestWithParam<InitCase> {};

TEST_P(ChannelInitRefusal, LeavesTheChannelUnchanged) {
  CImageChannel channel;
  ASSERT_TRUE(channel.Init(8, 8, 2, 1, 1, 0, 0, 0));
  const InitCase& c = GetParam();
  EXPECT_FALSE(channel.Init(c.width, c.height, c.sampleSize, c.hFactor, c.vFactor, 0, 0, 0));
  EXPECT_EQ(channel.GetWidth(), 8);
  EXPECT_EQ(channel.GetBytesPerSample(), 2);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ChannelInitRefusal,
                         ::testing::Values(InitCase{"zeroWidth", 0, 4, 1, 1, 1},
                                           InitCase{"negativeHeight", 4, -1, 1, 1, 1},
                                           InitCase{"sampleSize3", 4, 4, 3, 1, 1},
                                           InitCase{"zeroFactor", 4, 4, 1, 0, 1},
                                           InitCase{"negativeFactor", 4, 4, 1, 1, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageChannel, TileGeometryAndLazyBlocks) {
  CImageChannel channel;
  // 10 x 7 pixels in 4 x 4 tiles: 3 across, 2 down; a tiny budget puts one tile in a block.
  ASSERT_TRUE(channel.Init(10, 7, 1, 1, 1, 4, 4, 4096));
  EXPECT_EQ(channel.GetTilesAcross(), 3);
  EXPECT_EQ(channel.GetTilesDown(), 2);
  EXPECT_EQ(channel.GetTileCount(), 6);
  EXPECT_FALSE(channel.HasData());
  CImageChannelScan scan(&channel);
  ASSERT_TRUE(scan.MoveTo(9, 6));
  scan.Set(0xAB000000u);
  EXPECT_TRUE(channel.HasData());
  EXPECT_EQ(scan.Get(), 0xAB000000u);
  EXPECT_FALSE(scan.NextX());
  EXPECT_EQ(scan.Get(), 0u);
  EXPECT_EQ(scan.Set(5), 0u);
  EXPECT_TRUE(scan.MoveTo(9, 6));
  EXPECT_EQ(scan.Get(), 0xAB000000u);
}

TEST(ImageChannel, CursorWalksAcrossTilesInRasterOrder) {
  CImageChannel channel;
  ASSERT_TRUE(channel.Init(9, 5, 4, 1, 1, 2, 3, 0));
  CImageChannelScan scan(&channel);
  for (LONG y = 0; y < 5; ++y) {
    scan.MoveTo(0, y);
    for (LONG x = 0; x < 9; ++x) {
      scan.Set(static_cast<DWORD>(y * 100 + x));
      scan.NextX();
    }
  }
  for (LONG y = 4; y >= 0; --y)
    for (LONG x = 8; x >= 0; --x) {
      ASSERT_TRUE(scan.MoveTo(x, y));
      ASSERT_EQ(scan.Get(), static_cast<DWORD>(y * 100 + x));
    }
  EXPECT_TRUE(scan.SelectTile(6));  // 5 tiles across: the second tile of the second row
  EXPECT_EQ(scan.GetX(), 2);
  EXPECT_EQ(scan.GetY(), 3);
  EXPECT_FALSE(scan.SelectTile(channel.GetTileCount()));
}

TEST(ImageChannel, SampleSizesKeepTheTopBits) {
  for (int size : {1, 2, 4}) {
    CImageChannel channel;
    ASSERT_TRUE(channel.Init(1, 1, size, 1, 1, 0, 0, 0));
    CImageChannelScan scan(&channel);
    scan.Set(0x12345678u);
    const DWORD expected = size == 1 ? 0x12000000u : size == 2 ? 0x12340000u : 0x12345678u;
    EXPECT_EQ(scan.Get(), expected) << size;
  }
}

TEST(ImageChannel, SubsampledPlaneStoresTheMeanOfItsPixels) {
  CImageChannel channel;
  ASSERT_TRUE(channel.Init(4, 2, 4, 2, 2, 0, 0, 0));
  CImageChannelScan scan(&channel);
  const DWORD values[2][4] = {{0x10000000, 0x30000000, 0x80000000, 0x80000000},
                              {0x50000000, 0x70000000, 0x40000000, 0x40000000}};
  for (LONG y = 0; y < 2; ++y) {
    scan.MoveTo(0, y);
    for (LONG x = 0; x < 4; ++x) {
      scan.Set(values[y][x]);
      scan.NextX();
    }
  }
  scan.MoveTo(0, 0);
  EXPECT_EQ(scan.Get(), 0x40000000u);
  scan.MoveTo(3, 1);
  EXPECT_EQ(scan.Get(), 0x60000000u);
}

TEST(ImageBuffer, PhysicalSizeDefaultsTo72DotsPerInch) {
  CImageRgbBuffer buffer;
  ASSERT_TRUE(buffer.Create(283, 567));
  double w = 0, h = 0;
  EXPECT_TRUE(buffer.GetPhysicalSize(w, h));
  EXPECT_NEAR(w, 283 / 2.83464566929133, 1e-9);
  EXPECT_NEAR(h, 567 / 2.83464566929133, 1e-9);
  LONG px = 0, py = 0;
  buffer.GetPixelsPerMeter(px, py);
  EXPECT_EQ(px, 2953);
  EXPECT_EQ(py, 2953);
  EXPECT_TRUE(buffer.SetPhysicalSize(100.0, 200.0));
  buffer.GetPixelsPerMeter(px, py);
  EXPECT_EQ(px, 2830);
  EXPECT_EQ(py, 2835);
  EXPECT_FALSE(buffer.SetPhysicalSize(0, 50.0));
  EXPECT_TRUE(buffer.GetPhysicalSize(w, h));
  EXPECT_NEAR(h, 50.0, 1e-9);
  EXPECT_NEAR(w, 50.0 * 283 / 567, 1e-9);
}

TEST(ImageBuffer, TagsStoreConvertAndRemove) {
  CImageRgbBuffer buffer;
  EXPECT_TRUE(buffer.SetTagInt(0x00280010, 480));
  LONG rows = 0;
  EXPECT_TRUE(buffer.GetTagInt(0x00280010, rows));
  EXPECT_EQ(rows, 480);
  std::u16string text;
  EXPECT_TRUE(buffer.GetTagString(0x00280010, text));
  EXPECT_EQ(text, u"480");
  EXPECT_TRUE(buffer.SetTagString(0x00100010, u"abc"));
  double number = 0;
  EXPECT_FALSE(buffer.GetTagDouble(0x00100010, number));
  EXPECT_FALSE(buffer.SetTag(0x00280010, CImageTagValue()));
  EXPECT_FALSE(buffer.GetTagInt(0x00280010, rows));
  EXPECT_EQ(buffer.Tags().count("100010"), 1u);
}

TEST(ImageBufferLibrary, KeysAreLowerCaseHexAndNamesComeFromTheDictionary) {
  EXPECT_EQ(CImageBufferTag::KeyOf(0x00020000), "20000");
  EXPECT_EQ(CImageBufferTag::KeyOf(0xFFFEE0DD), "fffee0dd");
  const auto& library = CImageBufferLibrary::Instance();
  EXPECT_GT(library.GetCount(), 1000u);
  EXPECT_FALSE(library.GetName(0x00020000).empty());
  EXPECT_FALSE(library.GetName(0xFFFEE0DD).empty());
  EXPECT_TRUE(library.GetName(0x00000000).empty());
  EXPECT_EQ(CImageBufferTag(0x00280010, CImageTagValue::FromInt(1)).GetName(), u"Rows");
}

TEST(ImageBuffer, CopyFromConvertsAndCarriesOverlayObjectsAndTags) {
  CImageRgbBuffer source;
  ASSERT_TRUE(source.Create(4, 3));
  FillRgb(source);
  auto overlay = source.CreateChannelScan(19);
  overlay->MoveTo(1, 1);
  overlay->Set(0x7F000000);
  source.Objects()[3] = std::make_unique<CImageObject>();
  source.Objects()[3]->Init(3, 0, 0, 2, 2);
  source.Objects()[3]->SetProperty(u"area", 4.0);
  source.SetTagInt(0x00280010, 3);
  source.SetPhysicalSize(10, 20);

  CImageRgbBuffer copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  auto a = source.CreateScan();
  auto b = copy.CreateScan();
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 4; ++x) {
      DWORD r1, g1, b1, r2, g2, b2;
      a->MoveTo(x, y);
      b->MoveTo(x, y);
      a->GetRGB(r1, g1, b1);
      b->GetRGB(r2, g2, b2);
      EXPECT_EQ(r1, r2);
      EXPECT_EQ(g1, g2);
      EXPECT_EQ(b1, b2);
    }
  auto copiedOverlay = copy.CreateChannelScan(19);
  copiedOverlay->MoveTo(1, 1);
  EXPECT_EQ(copiedOverlay->Get(), 0x7F000000u);
  ASSERT_EQ(copy.Objects().count(3), 1u);
  double area = 0;
  EXPECT_TRUE(copy.Objects().at(3)->GetProperty(u"area", area));
  EXPECT_EQ(area, 4.0);
  LONG tag = 0;
  EXPECT_TRUE(copy.GetTagInt(0x00280010, tag));
  double w = 0, h = 0;
  copy.GetPhysicalSize(w, h);
  EXPECT_EQ(w, 10);

  auto empty = source.CreateEmptyCopy(2);
  ASSERT_NE(dynamic_cast<CImageRgbBuffer*>(empty.get()), nullptr);
  EXPECT_EQ(empty->GetWidth(), 4);
  EXPECT_EQ(empty->GetSampleSize(), 2);
  EXPECT_FALSE(empty->GetChannel(6)->HasData());
}

TEST(ImageBuffer, SerialisedFormReproducesChannelsBitForBit) {
  CImageRgbBuffer source;
  ASSERT_TRUE(source.Create(5, 4, 2));
  FillRgb(source);
  source.SetPhysicalSize(12.5, 7.25);
  source.Objects()[9] = std::make_unique<CImageObject>();
  source.Objects()[9]->Init(9, 1, 1, 3, 3);
  source.SetTagString(0x00100010, u"name");
  const auto bytes = Store(source);

  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  CImageRgbBuffer loaded;
  loaded.Serialize(ar);
  EXPECT_EQ(file.GetPosition(), bytes.size());
  EXPECT_EQ(loaded.GetWidth(), 5);
  EXPECT_EQ(loaded.GetSampleSize(), 2);
  EXPECT_EQ(Store(loaded), bytes);
  EXPECT_EQ(loaded.Objects().count(9), 1u);
}

struct PatchCase {
  const char* name;
  std::size_t offset;
  std::vector<BYTE> bytes;
  int cause;
};

class ArchiveRefusal : public ::testing::TestWithParam<PatchCase> {};

TEST_P(ArchiveRefusal, RaisesTheArchiveCause) {
  CImageRgbBuffer source;
  ASSERT_TRUE(source.Create(2, 2));
  FillRgb(source);
  auto bytes = Store(source);
  const PatchCase& c = GetParam();
  std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
  EXPECT_EQ(LoadCause(bytes), c.cause);
}

// Layout: WORD sample size (0), LONG width (2), LONG height (6), two doubles
// (10, 18), storage flag (26), first channel slot (27).
INSTANTIATE_TEST_SUITE_P(
    Records, ArchiveRefusal,
    ::testing::Values(
        PatchCase{"sampleSize0", 0, {0, 0}, CArchiveException::badIndex},
        PatchCase{"sampleSize5", 0, {5, 0}, CArchiveException::badIndex},
        PatchCase{"negativeWidth", 2, {0xFF, 0xFF, 0xFF, 0xFF}, CArchiveException::badIndex},
        PatchCase{"hugeWidth", 2, {0x00, 0x00, 0x01, 0x00}, CArchiveException::badIndex},
        PatchCase{"physicalWidthMinus2", 10, {0, 0, 0, 0, 0, 0, 0, 0xC0}, CArchiveException::badIndex},
        PatchCase{"slot21", 27, {21}, CArchiveException::badSchema},
        PatchCase{"slotWithoutChannel", 27, {2}, CArchiveException::badClass},
        PatchCase{"unknownStorageCodec", 26, {1, 3, 0, 'C', 'X', 'Y'}, CArchiveException::badIndex}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageBuffer, EveryTruncatedArchiveFailsCleanly) {
  CImageRgbBuffer source;
  ASSERT_TRUE(source.Create(3, 3));
  FillRgb(source);
  source.SetTagInt(0x00280010, 3);
  const auto bytes = Store(source);
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_NE(LoadCause(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))),
              CArchiveException::none)
        << n;
}

TEST(Archive, WrongDirectionRaisesReadOnlyOrWriteOnly) {
  CMemFile file;
  CArchive loading(&file, CArchive::load);
  try {
    loading << DWORD{1};
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
  }
  CArchive storing(&file, CArchive::store);
  DWORD v = 0;
  try {
    storing >> v;
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }
}
