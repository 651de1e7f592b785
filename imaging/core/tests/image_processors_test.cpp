// Contrast stretching and box-filter resampling.

#include <gtest/gtest.h>

#include "imaging/core/ImageContrastProcessor.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageResampleProcessor.h"
#include "imaging/core/ImageScan.h"
#include "imaging/core/ImageVideoManager.h"

namespace {

std::unique_ptr<CImageLuminanceBuffer> grey(int width, int height, DWORD (*f)(int, int)) {
  auto buffer = std::make_unique<CImageLuminanceBuffer>();
  buffer->Create(width, height, 4);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      scan->WriteLuminance(f(x, y));
      scan->NextX();
    }
  }
  return buffer;
}

DWORD at(CImageBuffer& buffer, int x, int y) {
  auto scan = buffer.CreateScan();
  scan->MoveTo(x, y);
  return scan->GetLuminance();
}

TEST(ContrastProcessor, StretchesTheMeasuredRangeToFullScale) {
  auto buffer =
      grey(4, 1, [](int x, int) -> DWORD { return 0x40000000u + static_cast<DWORD>(x) * 0x15555555u; });
  CImageContrastProcessor contrast;
  contrast.AddInput(buffer.get());
  CImageLuminanceBuffer out;
  contrast.AddOutput(&out);
  ASSERT_EQ(contrast.Process(), 0);
  DWORD low = 0, high = 0;
  contrast.GetRange(low, high);
  EXPECT_EQ(low, 0x40000000u);
  EXPECT_EQ(high, 0x7FFFFFFFu);
  EXPECT_EQ(at(out, 0, 0), 0u);
  EXPECT_GE(at(out, 3, 0), 0xFF000000u);
}

TEST(ContrastProcessor, WithoutSourceFails) {
  CImageContrastProcessor contrast;
  EXPECT_EQ(contrast.Process(), 2);
}

TEST(ContrastProcessor, MeasuresOnlyTheRegion) {
  auto buffer = grey(4, 4, [](int x, int y) -> DWORD { return static_cast<DWORD>(x + 4 * y) << 24; });
  CImageContrastProcessor contrast;
  contrast.SetFlags(CImageContrastProcessor::flagMeasure);
  contrast.SetRegion(1, 1, 3, 3);
  contrast.AddInput(buffer.get());
  ASSERT_EQ(contrast.Process(), 0);
  DWORD low = 0, high = 0;
  contrast.GetRange(low, high);
  EXPECT_EQ(low, 5u << 24);
  EXPECT_EQ(high, 10u << 24);
  EXPECT_EQ(contrast.GetOutputCount(), 0);
}

TEST(ResampleProcessor, EachPixelIsTheMeanOfTheCoveredBlock) {
  auto source = grey(4, 4, [](int x, int y) -> DWORD { return static_cast<DWORD>(10 * x + 40 * y) << 20; });
  CImageLuminanceBuffer destination;
  destination.Create(2, 2, 4);
  CImageResampleProcessor resample;
  resample.AddInput(source.get());
  resample.AddOutput(&destination);
  ASSERT_EQ(resample.Process(), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const DWORD mean = static_cast<DWORD>(10 * (2 * x) + 5 + 40 * (2 * y) + 20) << 20;
      EXPECT_EQ(at(destination, x, y), mean) << x << "," << y;
    }
}

TEST(VideoManager, StartsEmpty) {
  CImageVideoManager manager;
  EXPECT_TRUE(manager.m_views.empty());
  EXPECT_EQ(manager.m_counters, (std::array<DWORD, 3>{}));
}

}  // namespace
