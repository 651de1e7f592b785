// The encoder: files that djpeg reads without complaint, the quality modes'
// tables as Python's imaging library reads them back, fidelity to the source,
// and the file structure of the baseline output.

#include <gtest/gtest.h>

#include <sstream>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/codecs/JpegTables.h"
#include "imaging/core/ImageBuffer.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace jpegtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Encodes pictures made in memory and examines the bytes in three ways: outside programs read
// them, the markers are walked by hand, or the codec's own decoder takes them back. The test over
// modes crosses the three entries of kModes with grey and colour, and uses a scratch folder to
// pass the file to djpeg and to Python. The remaining tests stay in memory and pin down the header
// bytes, flat and noisy input, an empty picture and the list of modes.
struct ModeCase {
  const char* name;
  unsigned mode;
  int factor;
  double minPsnrColour;  // against the source; frozen after measuring
  double minPsnrGrey;
};

// The factor scales the base tables in 1/256: 16 is a sixteenth, 256 leaves them unchanged and 320
// is one and a quarter. Smaller steps lose less, hence the higher PSNR bounds for High.
const ModeCase kModes[] = {
    {"High", CImageJpegCodecProcessor::modeHigh, 16, 39.0, 46.0},
    {"Medium", CImageJpegCodecProcessor::modeMedium, 256, 30.0, 31.5},
    {"Low", CImageJpegCodecProcessor::modeLow, 320, 29.5, 31.0},
};

// Our decoder and djpeg read our files alike, within the decoding bounds.
constexpr int kMaxDecoderDifference = 1;

// The shift drops the fraction: a base entry of 17 gives 5440 >> 8 = 21 at factor 320, and 272 >>
// 8 = 1 at factor 16.
std::uint16_t expectedEntry(int table, int k, int factor) {
  const int base = table == 0 ? jpeg::kLuminanceQuant[k] : jpeg::kChrominanceQuant[k];
  return static_cast<std::uint16_t>(std::clamp((base * factor) >> 8, 1, 255));
}

class JpegEncoderModeTest : public ::testing::TestWithParam<std::tuple<ModeCase, bool>> {};

TEST_P(JpegEncoderModeTest, FileIsValidAndAtTheModesQuality) {
  ASSERT_TRUE(jpegToolsInstalled());
  const auto& [mode, grey] = GetParam();
  // Mode and colour are both in the folder name, so no two cases write the same ours.jpg.
  const auto folder = scratchFolder(std::string("enc-") + mode.name + (grey ? "g" : "c"));
  // Neither side is a multiple of 8 (99 = 12 * 8 + 3, 70 = 8 * 8 + 6), so the encoder has to fill
  // out blocks at both edges.
  const Picture source = makeTestPicture(99, 70, grey);
  const Bytes file = encode(source, mode.mode);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(writeFile(folder / "ours.jpg", file));

  std::string warnings;
  ASSERT_EQ(run("djpeg -dct float -nosmooth " + (folder / "ours.jpg").string() + " > " +
                    (folder / "djpeg.pnm").string(),
                &warnings),
            0);
  EXPECT_EQ(warnings, "");
  Picture theirs;
  ASSERT_TRUE(readPnm(folder / "djpeg.pnm", theirs));
  EXPECT_EQ(theirs.channels, grey ? 1 : 3);
  EXPECT_GE(compare(theirs, source).psnr, grey ? mode.minPsnrGrey : mode.minPsnrColour);

  const Decoded ours = decode(file);
  ASSERT_EQ(ours.result, 0) << ours.error;
  // Both sides decode the same file, so the loss made by encoding drops out and only the
  // difference between the decoders is left.
  EXPECT_LE(compare(pictureOf(*ours.buffer, grey ? 1 : 3), theirs).maxDifference, kMaxDecoderDifference);

  // The quantisation tables as an independent reader sees them (natural order).
  const std::string script =
      "/usr/bin/python3 -c \"from PIL import Image; q=Image.open('" + (folder / "ours.jpg").string() +
      "').quantization; print(' '.join(str(v) for t in sorted(q) for v in q[t]))\" > " +
      (folder / "q.txt").string();
  // The script prints the tables one after the other in order of their id, 64 numbers each, so
  // luminance comes first.
  ASSERT_EQ(run(script), 0);
  const Bytes text = readFile(folder / "q.txt");
  std::istringstream values(std::string(text.begin(), text.end()));
  for (int table = 0; table < (grey ? 1 : 2); ++table)
    for (int k = 0; k < 64; ++k) {
      // Expected entries are at least 1, so neither this -1 nor a 0 stored by a failed read can
      // pass for one.
      int v = -1;
      values >> v;
      EXPECT_EQ(v, expectedEntry(table, k, mode.factor)) << "table " << table << " entry " << k;
    }
  // Any further number would mean one table too many, such as a chrominance table in a grey file.
  int extra = 0;
  EXPECT_FALSE(values >> extra);
}

INSTANTIATE_TEST_SUITE_P(Modes, JpegEncoderModeTest,
                         ::testing::Combine(::testing::ValuesIn(kModes), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Grey" : "Colour");
                         });

// Segment markers in file order up to the scan.
std::vector<std::uint8_t> markers(const Bytes& file) {
  std::vector<std::uint8_t> found;
  // Starts after the two bytes of the start marker. The length is big-endian and counts its own
  // two bytes but not the marker: a length of 16 at p = 2 leads to p = 20. The walk ends at 0xDA
  // because coded data follows, which has no lengths to step by.
  for (std::size_t p = 2; p + 4 <= file.size() && file[p] == 0xFF;) {
    found.push_back(file[p + 1]);
    if (file[p + 1] == 0xDA) break;
    p += 2 + (file[p + 2] << 8 | file[p + 3]);
  }
  return found;
}

TEST(JpegEncoder, OddSizedColourPictureHasTheBaselineStructure) {
  // 17 x 9 is one sample past 16 and one past 8, so the last column and the last row each open a
  // new block.
  const Bytes file = encode(makeTestPicture(17, 9, false), CImageJpegCodecProcessor::modeMedium);
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
  EXPECT_EQ(markers(file), (std::vector<std::uint8_t>{0xE0, 0xC0, 0xDB, 0xDB, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  // JFIF 1.02, dots per centimetre, 1000 x 1000.
  const Bytes jfif(file.begin() + 6, file.begin() + 20);
  EXPECT_EQ(jfif, (Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 2, 0x03, 0xE8, 0x03, 0xE8, 0, 0}));
  // Frame: 9 high, 17 wide, Y 2x2 with table 0, Cb and Cr 1x1 with table 1.
  const std::size_t sof = 20;
  EXPECT_EQ(Bytes(file.begin() + sof, file.begin() + sof + 19),
            (Bytes{0xFF, 0xC0, 0, 17, 8, 0, 9, 0, 17, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
  const Decoded d = decode(file);
  ASSERT_EQ(d.result, 0) << d.error;
  EXPECT_EQ(d.buffer->GetWidth(), 17);
  EXPECT_EQ(d.buffer->GetHeight(), 9);
}

TEST(JpegEncoder, LuminanceBufferEncodesAsOneComponent) {
  const Bytes file = encode(makeTestPicture(20, 12, true), CImageJpegCodecProcessor::modeMedium);
  EXPECT_EQ(markers(file), (std::vector<std::uint8_t>{0xE0, 0xC0, 0xDB, 0xC4, 0xC4, 0xDA}));
  // Offsets count from the frame marker at 20, as in the colour test above, where index 9 holds 3
  // and index 11 holds 0x22.
  EXPECT_EQ(file[20 + 9], 1);  // component count
  EXPECT_EQ(file[20 + 11], 0x11);
}

TEST(JpegEncoder, FlatPictureRoundTripsExactly) {
  for (std::uint8_t level : {std::uint8_t{0}, std::uint8_t{128}, std::uint8_t{255}}) {
    // 24 x 8 is exactly three blocks, so no edge filling takes part. Levels 0 and 255 are the ends
    // of the range, where a rounding error could also wrap.
    Picture flat{24, 8, 1, std::vector<std::uint8_t>(24 * 8, level)};
    const Decoded d = decode(encode(flat, CImageJpegCodecProcessor::modeHigh));
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(compare(pictureOf(*d.buffer, 1), flat).maxDifference, 0) << int(level);
  }
}

// Noise gives large DC differences between neighbouring blocks of an MCU:
// the symbol counts must follow the scan's block order.
TEST(JpegEncoder, NoisyPicturesRoundTripInEveryMode) {
  for (int channels : {1, 3}) {
    Picture noise{37, 37, channels, {}};
    // The top byte is used because the low bits of such a generator repeat after short periods.
    // Unsigned overflow wraps by definition, so the noise is the same everywhere.
    std::uint32_t seed = 99;
    for (int i = 0; i < 37 * 37 * channels; ++i) {
      seed = seed * 1664525u + 1013904223u;
      noise.pixels.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    // These are the mode ids listed in the last test. The check is that the coded stream decodes;
    // sample values are not compared.
    for (unsigned mode : {1u, 2u, 3u}) {
      const Decoded d = decode(encode(noise, mode));
      ASSERT_EQ(d.result, 0) << d.error << " mode " << mode << " channels " << channels;
      EXPECT_EQ(d.buffer->GetWidth(), 37);
    }
  }
}

TEST(JpegEncoder, EmptyBufferIsRefused) {
  Picture empty{0, 0, 3, {}};
  EXPECT_TRUE(encode(empty, CImageJpegCodecProcessor::modeMedium).empty());
}

TEST(JpegEncoder, ModesInListOrder) {
  CImageJpegCodecProcessor codec;
  std::vector<std::pair<std::u16string, DWORD>> modes;
  // The position is the cursor that GetNextMode() moves on; the call returns false once the list
  // is used up.
  auto position = codec.GetFirstModePosition();
  std::u16string name;
  DWORD id = 0;
  while (codec.GetNextMode(position, name, id)) modes.emplace_back(name, id);
  EXPECT_EQ(modes, (std::vector<std::pair<std::u16string, DWORD>>{
                       {u"High quality", 1}, {u"Medium quality", 2}, {u"Low quality", 3}}));
  EXPECT_EQ(codec.GetName(), u"Jpeg");
  EXPECT_EQ(codec.GetExtensions(), u"*.jpg;*.jpeg;*.jfif");
  EXPECT_EQ(codec.GetDefaultExtension(), u"jpg");
}

}  // namespace
