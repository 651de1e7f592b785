// The bitmap codec's whole-row paths (rows stored straight into the planes
// of its own buffers, and read from them when encoding) give the same bytes
// and results as the per-sample path through the buffer's scan, over every
// pixel format, odd widths, both row orders and broken run-length data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/tests/support/BmpTestSupport.h"
#include "imaging/codecs/tests/support/FastPathTestSupport.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageProcessorStatusWindow.h"
#include "imaging/core/MemFile.h"

using namespace bmptest;
using namespace fastpathtest;

namespace {

std::vector<std::array<BYTE, 3>> colourPalette(int entries) {
  std::vector<std::array<BYTE, 3>> p;
  for (int i = 0; i < entries; ++i)
    p.push_back({static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i * 11), static_cast<BYTE>(i * 5 + 3)});
  return p;
}

std::vector<std::array<BYTE, 3>> greyPalette(int entries) {
  std::vector<std::array<BYTE, 3>> p;
  for (int i = 0; i < entries; ++i) {
    const auto level = static_cast<BYTE>(i * 255 / std::max(entries - 1, 1));
    p.push_back({level, level, level});
  }
  return p;
}

// Values below `limit` in a pattern that differs from row to row.
std::vector<DWORD> values(int width, int height, ULONGLONG limit) {
  std::vector<DWORD> v;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      v.push_back(static_cast<DWORD>(
          (static_cast<ULONGLONG>(x) * 2654435761u + static_cast<ULONGLONG>(y) * 40503u) % limit));
  return v;
}

BmpSpec packed(LONG width, LONG height, WORD bits, std::vector<std::array<BYTE, 3>> palette = {}) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  const int h = height < 0 ? -height : height;
  const ULONGLONG limit = palette.empty() ? (bits == 32 ? 0x100000000ull : 1ull << bits) : palette.size() + 2;
  s.palette = std::move(palette);
  s.data = packRows(values(width, h, limit), width, h, bits, height < 0);
  return s;
}

BmpSpec withMasks(BmpSpec s, std::array<DWORD, 4> masks) {
  s.headerSize = 56;
  s.compression = 3;
  s.masks = masks;
  return s;
}

BmpSpec runLength(LONG width, LONG height, WORD bits, std::vector<BYTE> data, bool grey = false) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  s.compression = bits == 8 ? 1 : 2;
  s.palette = grey ? greyPalette(16) : colourPalette(16);
  s.data = std::move(data);
  return s;
}

struct DecodeCase {
  const char* name;
  BmpSpec spec;
};

// Runs, an absolute stretch, a delta, a run past the row's end, then the end.
const std::vector<BYTE> kRle8 = {5, 1, 0, 3, 2, 3, 4, 0, 0, 0, 2, 1, 1, 40, 7, 0, 0, 3, 9, 0, 1};
const std::vector<BYTE> kRle4 = {5, 0x12, 0, 3, 0x34, 0x50, 0, 2, 2, 1, 7, 0xAB, 0, 0, 30, 0x11, 0, 1};

const DecodeCase kDecodes[] = {
    {"Mono", packed(37, 5, 1, colourPalette(2))},
    {"TwoBit", packed(13, 4, 2, colourPalette(4))},
    {"FourBit", packed(21, 3, 4, colourPalette(16))},
    {"FourBitGrey", packed(21, 3, 4, greyPalette(16))},
    {"EightBit", packed(33, 7, 8, colourPalette(200))},
    {"EightBitGreyTopDown", packed(33, -7, 8, greyPalette(256))},
    {"OnePixel24", packed(1, 1, 24)},
    {"Rgb555", packed(19, 6, 16)},
    {"Rgb565", withMasks(packed(19, 6, 16), {0xF800, 0x7E0, 0x1F, 0})},
    {"Argb4444", withMasks(packed(19, 6, 16), {0xF00, 0xF0, 0xF, 0xF000})},
    {"Rgb24", packed(37, 9, 24)},
    {"Rgb24TopDown", packed(37, -9, 24)},
    // An alpha field inside the colour bytes of a 24-bit pixel.
    {"Rgb24AlphaField", withMasks(packed(37, 9, 24), {0xFF0000, 0xFF00, 0xFF, 0xF00000})},
    {"Rgb32", packed(23, 5, 32)},
    {"Argb32", withMasks(packed(23, 5, 32), {0xFF0000, 0xFF00, 0xFF, 0xFF000000})},
    {"Bgr32Swapped", withMasks(packed(23, 5, 32), {0xFF, 0xFF00, 0xFF0000, 0})},
    {"TenBitFields", withMasks(packed(23, 5, 32), {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000})},
    {"WideField", withMasks(packed(7, 3, 32), {0xFFFFF000, 0xF00, 0xFF, 0})},
    {"Rle8", runLength(9, 4, 8, kRle8)},
    {"Rle8Grey", runLength(9, 4, 8, kRle8, true)},
    {"Rle4", runLength(9, 4, 4, kRle4)},
    {"Rle8Truncated", runLength(9, 4, 8, {5, 1, 0, 3, 2})},
    {"Rle8WithoutEnd", runLength(9, 4, 8, {5, 1, 0, 0, 3, 2})},
    {"Rle8DeltaPastTheEnd", runLength(9, 4, 8, {2, 3, 0, 2, 200, 200, 4, 4})},
};

class BmpFastPathTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpFastPathTest, DecodedSamplesAndResultEqualThePerSamplePath) {
  const std::vector<BYTE> file = buildBmp(GetParam().spec);
  DecodeResult fast = decodeBmp(file), perSample;
  {
    PerSamplePaths off;
    perSample = decodeBmp(file);
  }
  EXPECT_EQ(fast.result, perSample.result);
  EXPECT_EQ(fast.status, perSample.status);
  EXPECT_EQ(fast.cause, perSample.cause);
  ASSERT_EQ(static_cast<bool>(fast.buffer), static_cast<bool>(perSample.buffer));
  if (fast.buffer) {
    EXPECT_EQ(fast.buffer->GetRuntimeClass(), perSample.buffer->GetRuntimeClass());
    EXPECT_EQ(samplesOf(*fast.buffer), samplesOf(*perSample.buffer));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BmpFastPathTest, ::testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

// Encoding: the same file from the row path and the per-sample path, in
// every mode, from colour and grey pictures.
class BmpFastEncodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpFastEncodeTest, EncodedFilesEqualThePerSamplePath) {
  const DecodeResult source = decodeBmp(buildBmp(GetParam().spec));
  ASSERT_EQ(source.result, 0);
  for (DWORD mode : {CImageDibCodecProcessor::trueColors, CImageDibCodecProcessor::colors256,
                     CImageDibCodecProcessor::grey256, CImageDibCodecProcessor::colors16,
                     CImageDibCodecProcessor::grey16}) {
    const std::vector<BYTE> fast = encodeBmp(*source.buffer, mode);
    std::vector<BYTE> perSample;
    {
      PerSamplePaths off;
      perSample = encodeBmp(*source.buffer, mode);
    }
    ASSERT_FALSE(fast.empty()) << mode;
    EXPECT_EQ(fast, perSample) << mode;
  }
}

// Rows read in place from a file in memory leave the file where reading
// them through the stream leaves it: after a decode (with data after the
// rows) and when a progress display stops the decode halfway.
struct StopHalfway : CImageProcessorStatusWindow {
  struct Stop {};
  void Show(const std::u16string&, int percent) override {
    if (percent >= 50) throw Stop{};
  }
};

struct Ending {
  ULONGLONG position = 0;
  bool stopped = false;
  std::vector<BYTE> samples;
};

Ending decodeEnding(const std::vector<BYTE>& bytes, bool stopHalfway) {
  CMemFile file(bytes);
  CImageDibCodecProcessor codec;
  codec.SetFile(&file);
  StopHalfway window;
  if (stopHalfway) codec.AttachStatus(&window, nullptr, 0, 100);
  Ending out;
  try {
    EXPECT_EQ(codec.Process(), 0);
    if (auto* buffer = dynamic_cast<CImageBuffer*>(codec.GetOutput(0))) out.samples = samplesOf(*buffer);
  } catch (const StopHalfway::Stop&) {
    out.stopped = true;
  }
  out.position = file.GetPosition();
  return out;
}

class BmpInPlaceRowsTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpInPlaceRowsTest, LeaveTheFileWhereTheStreamLeavesIt) {
  std::vector<BYTE> file = buildBmp(GetParam().spec);
  file.insert(file.end(), 5000, 0x77);
  for (bool stopHalfway : {false, true}) {
    const Ending fast = decodeEnding(file, stopHalfway);
    Ending perSample;
    {
      PerSamplePaths off;
      perSample = decodeEnding(file, stopHalfway);
    }
    EXPECT_EQ(fast.stopped, stopHalfway);
    EXPECT_EQ(fast.stopped, perSample.stopped);
    EXPECT_EQ(fast.position, perSample.position) << "stopped " << stopHalfway;
    EXPECT_EQ(fast.samples, perSample.samples);
  }
}

// Rows shorter than the stream's buffer (read through it) and longer (read past it).
INSTANTIATE_TEST_SUITE_P(Files, BmpInPlaceRowsTest,
                         ::testing::Values(DecodeCase{"ShortRows24", packed(37, 9, 24)},
                                           DecodeCase{"LongRows24", packed(1500, 6, 24)},
                                           DecodeCase{"ShortRows8", packed(33, 7, 8, colourPalette(200))},
                                           DecodeCase{"LongRows32", packed(1100, -6, 32)}),
                         [](const auto& info) { return std::string(info.param.name); });

const DecodeCase kEncodes[] = {
    {"Rgb24", packed(37, 9, 24)},
    {"OnePixel", packed(1, 1, 24)},
    {"Grey", packed(33, 7, 8, greyPalette(256))},
    {"Argb32", withMasks(packed(23, 5, 32), {0xFF0000, 0xFF00, 0xFF, 0xFF000000})},
};

INSTANTIATE_TEST_SUITE_P(Pictures, BmpFastEncodeTest, ::testing::ValuesIn(kEncodes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
