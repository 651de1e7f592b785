// Damaged data: every prefix of small files, corrupt entropy data, missing
// restart intervals, and restart markers without an interval.

#include <gtest/gtest.h>

#include "imaging/codecs/JpegDecoder.h"
#include "imaging/core/ImageBuffer.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace jpegtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes transformed(const Bytes& file, const std::string& options, const std::string& name) {
  const auto folder = scratchFolder(name);
  writeFile(folder / "in.jpg", file);
  if (run("jpegtran " + options + " " + (folder / "in.jpg").string() + " > " +
          (folder / "out.jpg").string()) != 0)
    return {};
  return readFile(folder / "out.jpg");
}

struct PrefixCase {
  const char* name;
  const char* jpegtranOptions;  // empty: our own baseline file
};

class JpegPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// Every prefix answers 0 or 2; a success is always a whole buffer, and a
// sequential file without all of its entropy data never succeeds.
TEST_P(JpegPrefixTest, EveryPrefixDecodesOrFailsCleanly) {
  const PrefixCase& c = GetParam();
  Bytes file = encode(makeTestPicture(40, 24, false), 2);
  if (*c.jpegtranOptions) {
    ASSERT_TRUE(jpegToolsInstalled());
    file = transformed(file, c.jpegtranOptions, c.name);
    ASSERT_FALSE(file.empty());
  }
  const bool progressive = std::string(c.jpegtranOptions).find("progressive") != std::string::npos;
  int successes = 0;
  for (std::size_t length = 0; length < file.size(); ++length) {
    const Decoded d = decode(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_TRUE(d.result == 0 || d.result == 2) << length;
    if (d.result == 0) {
      ++successes;
      EXPECT_EQ(d.buffer->GetWidth(), 40);
      EXPECT_EQ(d.buffer->GetHeight(), 24);
      // Without its end-of-image marker a sequential file still decodes whole.
      if (!progressive) {
        EXPECT_GE(length, file.size() - 2) << length;
      }
    } else {
      // Only a missing start-of-image reads as "not a JPEG".
      EXPECT_EQ(d.status == 1, length < 2) << length;
      EXPECT_FALSE(d.error.empty());
    }
  }
  if (progressive) {
    EXPECT_GT(successes, 0);
  }
  EXPECT_EQ(decode(file).result, 0);
}

const PrefixCase kPrefixCases[] = {
    {"Baseline", ""},
    {"BaselineWithRestarts", "-restart 1"},
    {"Progressive", "-progressive"},
};

INSTANTIATE_TEST_SUITE_P(Files, JpegPrefixTest, ::testing::ValuesIn(kPrefixCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegRobustness, TruncatedProgressiveFileGivesThePictureSoFar) {
  ASSERT_TRUE(jpegToolsInstalled());
  const Picture source = makeTestPicture(48, 32, false);
  const Bytes progressive = transformed(encode(source, 2), "-progressive", "trunc-prog");
  ASSERT_FALSE(progressive.empty());
  // Cut after the last scan header: everything but the final refinement.
  std::size_t lastScan = 0;
  for (std::size_t p = 0; p + 1 < progressive.size(); ++p)
    if (progressive[p] == 0xFF && progressive[p + 1] == 0xDA) lastScan = p;
  const Decoded whole = decode(progressive);
  const Decoded cut =
      decode(Bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(lastScan)));
  ASSERT_EQ(cut.result, 0) << cut.error;
  // Samples, not coefficients: the picture is close to the whole one.
  EXPECT_GT(compare(pictureOf(*cut.buffer, 3), pictureOf(*whole.buffer, 3)).psnr, 25.0);
}

// Offsets of the restart markers in the entropy data.
std::vector<std::size_t> restartMarkers(const Bytes& file) {
  std::vector<std::size_t> at;
  for (std::size_t p = 0; p + 1 < file.size(); ++p)
    if (file[p] == 0xFF && file[p + 1] >= 0xD0 && file[p + 1] <= 0xD7) at.push_back(p);
  return at;
}

TEST(JpegRobustness, MissingRestartIntervalResynchronises) {
  ASSERT_TRUE(jpegToolsInstalled());
  const Picture source = makeTestPicture(64, 64, true);
  const Bytes base = encode(source, 2);
  const Bytes restarts = transformed(base, "-restart 4B", "rst-missing");
  const std::vector<std::size_t> at = restartMarkers(restarts);
  ASSERT_GE(at.size(), 4u);
  // Drop the data of the second interval with the marker that ends it.
  Bytes damaged = restarts;
  damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at[0] + 2),
                damaged.begin() + static_cast<std::ptrdiff_t>(at[1] + 2));
  const Decoded d = decode(damaged), reference = decode(base);
  ASSERT_EQ(d.result, 0) << d.error;
  const Picture ours = pictureOf(*d.buffer, 1), good = pictureOf(*reference.buffer, 1);
  // The MCUs after the gap land where they belong: the bottom rows are intact.
  const std::size_t tail = static_cast<std::size_t>(16) * 64;
  EXPECT_TRUE(std::equal(ours.pixels.end() - static_cast<std::ptrdiff_t>(tail), ours.pixels.end(),
                         good.pixels.end() - static_cast<std::ptrdiff_t>(tail)));
}

TEST(JpegRobustness, RestartMarkersWithoutIntervalAreIgnored) {
  ASSERT_TRUE(jpegToolsInstalled());
  Bytes file = transformed(encode(makeTestPicture(32, 32, true), 2), "-restart 1", "rst-nodri");
  for (std::size_t p = 2; p + 4 < file.size(); ++p)
    if (file[p] == 0xFF && file[p + 1] == 0xDD) {
      file.erase(file.begin() + static_cast<std::ptrdiff_t>(p),
                 file.begin() + static_cast<std::ptrdiff_t>(p + 6));
      break;
    }
  EXPECT_EQ(decode(file).result, 0);
}

TEST(JpegRobustness, CorruptEntropyDataNeverCrashes) {
  const Bytes file = encode(makeTestPicture(40, 24, false), 2);
  std::size_t sos = 0;
  for (std::size_t p = 0; p + 1 < file.size(); ++p)
    if (file[p] == 0xFF && file[p + 1] == 0xDA) sos = p;
  std::uint32_t seed = 7;
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = file;
    for (int i = 0; i < 4; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::size_t at = sos + 14 + seed % (file.size() - sos - 16);
      damaged[at] = static_cast<std::uint8_t>(seed >> 24);
    }
    const Decoded d = decode(damaged);
    ASSERT_TRUE(d.result == 0 || d.result == 2);
  }
}

TEST(JpegRobustness, HostileSizesAreRefusedBeforeAllocation) {
  // 16384 x 16384 is within the side limit but above 64 megapixels; 20000
  // wide exceeds the side limit.
  for (auto [w, h] : {std::pair{16384, 16384}, std::pair{20000, 8}}) {
    Bytes f = {0xFF,
               0xD8,
               0xFF,
               0xC0,
               0,
               11,
               8,
               static_cast<std::uint8_t>(h >> 8),
               static_cast<std::uint8_t>(h),
               static_cast<std::uint8_t>(w >> 8),
               static_cast<std::uint8_t>(w),
               1,
               1,
               0x11,
               0};
    jpeg::JpegDecoder decoder;
    EXPECT_EQ(decoder.decode(f), jpeg::DecodeStatus::Invalid) << w;
    EXPECT_NE(decoder.error().find("too large"), std::string::npos);
  }
}

}  // namespace
