// Colour conversions and the pixel scans of the four colour models.

#include <gtest/gtest.h>

#include "imaging/core/ColorModel.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageHlsBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"

using namespace color;

struct LuminanceCase {
  DWORD rgb;
  DWORD stored;
};

class LuminanceOfRgb : public ::testing::TestWithParam<LuminanceCase> {};

TEST_P(LuminanceOfRgb, WrittenToALuminanceScan) {
  CImageLuminanceBuffer buffer;
  ASSERT_TRUE(buffer.Create(1, 1, 4));
  auto scan = buffer.CreateScan();
  const DWORD v = GetParam().rgb;
  scan->WriteRGB(v, v, v);
  EXPECT_EQ(scan->GetLuminance(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Greys, LuminanceOfRgb,
                         ::testing::Values(LuminanceCase{0xFF000000, 0xFEFFFFFD},
                                           LuminanceCase{0x80000000, 0x7FFFFFFE}, LuminanceCase{0, 0}));

struct HlsCase {
  const char* name;
  DWORD r, g, b;
  DWORD h, l, s;
};

class HlsOfRgb : public ::testing::TestWithParam<HlsCase> {};

TEST_P(HlsOfRgb, Converts) {
  const HlsCase& c = GetParam();
  DWORD h, l, s;
  RgbToHls(c.r, c.g, c.b, h, l, s);
  EXPECT_EQ(h, c.h);
  EXPECT_EQ(l, c.l);
  EXPECT_EQ(s, c.s);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, HlsOfRgb,
    ::testing::Values(HlsCase{"red", 0xFF000000, 0, 0, 0, 0x7F800000, 0xFFFFFFFF},
                      HlsCase{"green", 0, 0xFF000000, 0, 0x40000000, 0x7F800000, 0xFFFFFFFF},
                      HlsCase{"blue", 0, 0, 0xFF000000, 0x80000000, 0x7F800000, 0xFFFFFFFF},
                      HlsCase{"grey", 0x40000000, 0x40000000, 0x40000000, 0xFFFFFFFF, 0x40000000, 0},
                      HlsCase{"white", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorModel, HlsRoundTripsPrimariesClosely) {
  const DWORD colours[][3] = {
      {0xFF000000, 0, 0}, {0, 0xFF000000, 0}, {0, 0, 0xFF000000}, {0x80000000, 0x40000000, 0x20000000}};
  for (const auto& c : colours) {
    DWORD h, l, s, r, g, b;
    RgbToHls(c[0], c[1], c[2], h, l, s);
    HlsToRgb(h, l, s, r, g, b);
    EXPECT_NEAR(r >> 24, c[0] >> 24, 1);
    EXPECT_NEAR(g >> 24, c[1] >> 24, 1);
    EXPECT_NEAR(b >> 24, c[2] >> 24, 1);
  }
}

TEST(ColorModel, NeutralChromaGivesGreyAndCcirRoundTrips) {
  for (DWORD y : {0u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu}) {
    DWORD r, g, b;
    CcirToRgb(y, kHalf, kHalf, r, g, b);
    EXPECT_NEAR(static_cast<double>(r), y, 8);
    EXPECT_NEAR(static_cast<double>(g), y, 8);
    EXPECT_NEAR(static_cast<double>(b), y, 8);
  }
  DWORD y, cb, cr, r, g, b;
  RgbToCcir(0xC0000000, 0x30000000, 0x70000000, y, cb, cr);
  CcirToRgb(y, cb, cr, r, g, b);
  EXPECT_NEAR(r >> 24, 0xC0, 1);
  EXPECT_NEAR(g >> 24, 0x30, 1);
  EXPECT_NEAR(b >> 24, 0x70, 1);
}

TEST(ColorModel, WindowStretchesItsRange) {
  EXPECT_EQ(ApplyWindow(0x40000000, 0x40000000, 0xBFFFFFFF), 0u);
  EXPECT_EQ(ApplyWindow(0x20000000, 0x40000000, 0xBFFFFFFF), 0u);
  EXPECT_NEAR(static_cast<double>(ApplyWindow(0x80000000, 0x40000000, 0xBFFFFFFF)), 0x80000000, 2);
  EXPECT_EQ(ApplyWindow(0xC0000000, 0x40000000, 0xBFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(HueDistance(0x10000000, 0xB0000000), 0x20000000u);
  EXPECT_EQ(HueDistance(kNoHue, 0x10000000), 0u);
}

TEST(ImageScan, ReadLuminanceStepsEveryCursor) {
  CImageCcirBuffer buffer;
  ASSERT_TRUE(buffer.Create(3, 1));
  auto scan = buffer.CreateScan();
  scan->WriteCCIR(0x10000000, 0x20000000, 0x30000000);
  scan->NextX();
  scan->WriteCCIR(0x40000000, 0x50000000, 0x60000000);
  scan->MoveTo(0, 0);
  scan->ReadLuminance();
  DWORD y, cb, cr;
  scan->GetCCIR(y, cb, cr);
  EXPECT_EQ(y, 0x40000000u);
  EXPECT_EQ(cb, 0x50000000u);
  EXPECT_EQ(cr, 0x60000000u);
}

TEST(ImageScan, SubsampledChromaStoresTheBlockMean) {
  CImageCcirBuffer buffer;
  buffer.SetChannelDef(4, 2, 2, 0, 0);
  buffer.SetChannelDef(5, 2, 2, 0, 0);
  ASSERT_TRUE(buffer.Create(2, 2, 4));
  auto scan = buffer.CreateScan();
  const DWORD reds[2][2] = {{0xFF000000, 0}, {0, 0}};
  DWORD cbSum = 0, crSum = 0;
  for (LONG y = 0; y < 2; ++y) {
    scan->MoveTo(0, y);
    for (LONG x = 0; x < 2; ++x) {
      DWORD yy, cb, cr;
      RgbToCcir(reds[y][x], 0, 0, yy, cb, cr);
      cbSum += cb >> 2;
      crSum += cr >> 2;
      scan->WriteRGB(reds[y][x], 0, 0);
      scan->NextX();
    }
  }
  scan->MoveTo(1, 1);
  DWORD y, cb, cr;
  scan->GetCCIR(y, cb, cr);
  // The mean of the quarter values, back in full scale.
  EXPECT_EQ(cb, (cbSum / 4) << 2);
  EXPECT_EQ(cr, (crSum / 4) << 2);
}

TEST(ImageScan, HlsBufferCopiesExactly) {
  CImageHlsBuffer source;
  ASSERT_TRUE(source.Create(2, 1, 4));
  auto scan = source.CreateScan();
  scan->WriteHLS(0x12345678, 0x23456789, 0x3456789A);
  scan->NextX();
  scan->WriteHLS(kNoHue, 0x80000000, 0);
  CImageHlsBuffer copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  auto out = copy.CreateScan();
  DWORD h, l, s;
  out->ReadHLS(h, l, s);
  EXPECT_EQ(h, 0x12345678u);
  EXPECT_EQ(l, 0x23456789u);
  EXPECT_EQ(s, 0x3456789Au);
  out->GetHLS(h, l, s);
  EXPECT_EQ(h, kNoHue);
}

TEST(ImageScan, ModelsConvertOnReadAndWrite) {
  CImageRgbBuffer rgb;
  ASSERT_TRUE(rgb.Create(1, 1, 4));
  auto scan = rgb.CreateScan();
  scan->WriteLuminance(0x40000000);
  DWORD r, g, b;
  scan->GetRGB(r, g, b);
  EXPECT_EQ(r, 0x40000000u);
  EXPECT_EQ(b, 0x40000000u);
  CImageLuminanceBuffer grey;
  ASSERT_TRUE(grey.Create(1, 1, 4));
  auto greyScan = grey.CreateScan();
  greyScan->WriteCCIR(0x55555555, 0, 0xFFFFFFFF);
  DWORD y, cb, cr;
  greyScan->GetCCIR(y, cb, cr);
  EXPECT_EQ(y, 0x55555555u);
  EXPECT_EQ(cb, kHalf);
  CImageHlsBuffer hls;
  ASSERT_TRUE(hls.Create(1, 1, 4));
  auto hlsScan = hls.CreateScan();
  hlsScan->WriteLuminance(0x66666666);
  DWORD h, l, s;
  hlsScan->GetHLS(h, l, s);
  EXPECT_EQ(h, kNoHue);
  EXPECT_EQ(l, 0x66666666u);
  EXPECT_EQ(s, 0u);
}

TEST(ImageScan, EmptyBufferScanDoesNothing) {
  CImageRgbBuffer buffer;
  ASSERT_TRUE(buffer.Create(0, 0));
  auto scan = buffer.CreateScan();
  EXPECT_FALSE(scan->MoveTo(0, 0));
  scan->WriteRGB(1, 2, 3);
  DWORD r = 9, g = 9, b = 9;
  scan->ReadRGB(r, g, b);
  EXPECT_EQ(r + g + b, 0u);
}

TEST(ImageScan, DisplayWindowAndSpectrumTable) {
  CImageLuminanceBuffer buffer;
  ASSERT_TRUE(buffer.Create(1, 1, 4));
  auto scan = buffer.CreateScan();
  scan->WriteLuminance(0x80000000);
  scan->SetWindow(0, 0xFFFFFFFF);
  EXPECT_FALSE(scan->IsWindowActive());
  scan->SetWindow(0x40000000, 0xBFFFFFFF);
  EXPECT_TRUE(scan->IsWindowActive());
  EXPECT_NEAR(static_cast<double>(scan->GetDisplayLuminance()), 0x80000000, 2);
  scan->WriteLuminance(0x30000000);
  EXPECT_EQ(scan->GetDisplayLuminance(), 0u);
  scan->SetWindow(0, 0);
  scan->SetLutKind(4096, 1);
  EXPECT_EQ(scan->GetLutCount(), 4096);
  scan->WriteLuminance(0);
  DWORD r, g, b, h, l, s;
  scan->GetDisplayRGB(r, g, b);
  RgbToHls(r, g, b, h, l, s);
  EXPECT_NEAR(static_cast<double>(h), 0x30000000, 0x01000000);  // 90 degrees at the bottom
  EXPECT_EQ(CImageScan::GetLutName(1), u"Spectrum");
  EXPECT_EQ(CImageScan::GetLutName(0), u"No LUT");
  scan->SetLutKind(16, 0);
  EXPECT_EQ(scan->GetLutCount(), 0);
}
