// The JPEG codec's bulk paths (strip decode into its own buffer, planes
// stored and read by rows, the decoder's AVX2 kernels where the processor
// has them) give the same bytes as the per-sample path through the buffer's
// scan with the plain kernels, over pictures of odd sizes in every sampling
// the codec reads and every kind of file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/codecs/JpegDecoder.h"
#include "imaging/codecs/tests/support/FastPathTestSupport.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/MemFile.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace fastpathtest;
using namespace jpegtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs the codec twice on the same input, once as it stands and once while a PerSamplePaths object
// is alive, and requires equal results. For decoding, an Outcome gathers what is compared: result,
// status, samples and reported percentages. Input files come from cjpeg, some of them reworked by
// jpegtran or cut by the test; the encoding tests start from buffers instead. The test of skipped
// restarts also drives JpegDecoder directly, to see that strips come in order and cover the
// picture.
struct Outcome {
  int result = -1;
  int status = 0;
  Bytes samples;
  std::vector<int> percents;
};

// Stands in for a real status window and keeps each reported percentage in order of arrival,
// dropping the text.
class RecordingWindow : public CImageProcessorStatusWindow {
 public:
  std::vector<int> percents;

 protected:
  void Show(const std::u16string&, int percent) override { percents.push_back(percent); }
};

// Decodes into a buffer of the codec's making, or into `into` when given.
Outcome decodeWith(const Bytes& file, CImageBuffer* into = nullptr) {
  // The window and the file come before the codec, which is given their addresses. Locals are
  // destroyed in reverse order, so both outlive it.
  RecordingWindow window;
  CMemFile memory(file);
  CImageJpegCodecProcessor codec;
  codec.AttachStatus(&window, nullptr, 0, 100);
  codec.SetFile(&memory);
  // The buffer stays with the caller, who holds it in a unique_ptr.
  if (into) codec.AddOutput(into, false);
  Outcome r;
  r.result = codec.Process();
  r.status = codec.GetStatus();
  r.percents = window.percents;
  // The output is touched only after success. A failed decode leaves the samples empty, so two
  // failed outcomes differ only in result, status or percentages.
  if (r.result == 0) r.samples = samplesOf(*codec.GetOutputAs<CImageBuffer>(0));
  return r;
}

// The same through the per-sample path with the plain kernels.
Outcome decodePerSample(const Bytes& file) {
  // This must be a named object: a temporary would be destroyed at the end of its own statement,
  // and the decode below would run on the fast paths.
  PerSamplePaths off;
  return decodeWith(file);
}

struct FileCase {
  const char* name;
  int width, height;
  const char* cjpegOptions;  // "-grayscale" for grey pictures
  const char* variant;       // a jpegtran command applied to the file, or "" for none
};

// Names serve as test names and as scratch folder names, so they must be unique. MULTISCAN is a
// placeholder that SetUp() replaces, since the folder is not known when this table is built.
const FileCase kFiles[] = {
    {"OnePixelGrey", 1, 1, "-grayscale", ""},
    {"OnePixel420", 1, 1, "-sample 2x2", ""},
    {"OddGrey", 37, 23, "-grayscale", ""},
    {"Odd444", 37, 23, "-sample 1x1", ""},
    {"Odd422", 37, 23, "-sample 2x1", ""},
    {"Odd440", 37, 23, "-sample 1x2", ""},
    {"Odd420", 37, 23, "-sample 2x2", ""},
    {"Odd411", 61, 19, "-sample 4x1", ""},
    {"Odd410", 61, 35, "-sample 4x2", ""},
    {"Wide420", 203, 9, "-sample 2x2 -quality 95", ""},
    {"Tall444", 9, 131, "-sample 1x1 -quality 95", ""},
    {"Restarts420", 77, 45, "-sample 2x2 -restart 1", ""},
    {"RestartsEveryMcuGrey", 77, 45, "-grayscale -restart 1b", ""},
    {"Optimised444", 64, 48, "-sample 1x1 -optimize", ""},
    {"Progressive420", 77, 45, "-sample 2x2", "jpegtran -progressive"},
    {"ProgressiveGrey", 77, 45, "-grayscale", "jpegtran -progressive"},
    {"MultiScan420", 77, 45, "-sample 2x2", "jpegtran -scans MULTISCAN"},
};

// cjpeg's file of the case's test picture, written to folder/base.jpg.
::testing::AssertionResult writeBase(const FileCase& c, const std::filesystem::path& folder,
                                     const std::string& options = "") {
  // The text of the options decides whether the picture is grey, so a grey case must spell out
  // -grayscale. The decoding test chooses its buffer type by the same search.
  const bool grey = std::string(c.cjpegOptions).find("-grayscale") != std::string::npos;
  if (!writePnm(folder / "source.pnm", makeTestPicture(c.width, c.height, grey)))
    return ::testing::AssertionFailure() << "cannot write the source picture";
  if (run("cjpeg " + options + " " + c.cjpegOptions + " " + (folder / "source.pnm").string() + " > " +
          (folder / "base.jpg").string()) != 0)
    return ::testing::AssertionFailure() << "cjpeg failed";
  return ::testing::AssertionSuccess();
}

class JpegFastPathTest : public ::testing::TestWithParam<FileCase> {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can count on file_ being
  // filled.
  void SetUp() override {
    ASSERT_TRUE(jpegToolsInstalled());
    const FileCase& c = GetParam();
    const auto folder = scratchFolder(c.name);
    ASSERT_TRUE(writeBase(c, folder));
    std::string variant = c.variant;
    if (variant.empty()) {
      file_ = readFile(folder / "base.jpg");
      return;
    }
    // Non-interleaved sequential scans: one per component.
    const std::string script = "0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n";
    ASSERT_TRUE(writeFile(folder / "scans.txt", {script.begin(), script.end()}));
    // 9 is the length of MULTISCAN. Variants without the word keep their command as it is.
    if (const auto at = variant.find("MULTISCAN"); at != std::string::npos)
      variant.replace(at, 9, (folder / "scans.txt").string());
    ASSERT_EQ(run(variant + " " + (folder / "base.jpg").string() + " > " + (folder / "variant.jpg").string()),
              0);
    file_ = readFile(folder / "variant.jpg");
  }
  Bytes file_;
};

TEST_P(JpegFastPathTest, DecodedSamplesAndProgressEqualThePerSamplePath) {
  const Outcome fast = decodeWith(file_);
  ASSERT_EQ(fast.result, 0);
  const Outcome perSample = decodePerSample(file_);
  ASSERT_EQ(perSample.result, 0);
  EXPECT_EQ(fast.samples, perSample.samples);
  EXPECT_EQ(fast.percents, perSample.percents);

  // A caller's buffer of the codec's kind takes the planes by rows.
  const bool grey = std::string(GetParam().cjpegOptions).find("-grayscale") != std::string::npos;
  // The two kinds of buffer match what the file holds: luminance alone, or all three planes.
  std::unique_ptr<CImageBuffer> own;
  if (grey)
    own = std::make_unique<CImageLuminanceBuffer>();
  else
    own = std::make_unique<CImageCcirBuffer>();
  const Outcome rows = decodeWith(file_, own.get());
  ASSERT_EQ(rows.result, 0);
  EXPECT_EQ(rows.samples, perSample.samples);
}

TEST_P(JpegFastPathTest, TruncatedFileFailsAsThePerSamplePath) {
  // The first cut leaves half of the file, the second takes off just the two bytes of the end
  // marker.
  for (const std::size_t keep : {file_.size() / 2, file_.size() - 2}) {
    const Bytes cut(file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(keep));
    const Outcome fast = decodeWith(cut);
    const Outcome perSample = decodePerSample(cut);
    EXPECT_EQ(fast.result, perSample.result) << keep;
    EXPECT_EQ(fast.status, perSample.status) << keep;
    EXPECT_EQ(fast.samples, perSample.samples) << keep;
    // The percentages of the two paths are not compared for a cut file; those of the fast path
    // must merely never fall.
    EXPECT_TRUE(std::is_sorted(fast.percents.begin(), fast.percents.end())) << keep;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegFastPathTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The file, mode and input must be set before Process(), and the bytes are taken out afterwards.
// An empty result stands for failure.
Bytes encodeBuffer(CImageBuffer& buffer, unsigned mode) {
  CMemFile memory;
  CImageJpegCodecProcessor codec;
  codec.SetFile(&memory);
  codec.SelectMode(mode);
  codec.AddInput(&buffer);
  if (codec.Process() != 0) return {};
  return memory.Detach();
}

// Restart markers after every MCU, with the data and markers of seven
// intervals cut out across an MCU row's end: the next marker's number tells
// the decoder to skip them.
class JpegSkippedRestartTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(JpegSkippedRestartTest, StripDecodeTakesTheFileAndLeavesTheSkippedMcusGrey) {
  ASSERT_TRUE(jpegToolsInstalled());
  const FileCase& c = GetParam();
  const auto folder = scratchFolder(c.name);
  ASSERT_TRUE(writeBase(c, folder, "-restart 1b"));
  Bytes file = readFile(folder / "base.jpg");
  std::vector<std::size_t> markers;
  // In coded data an 0xFF byte is followed by 0x00, so a pair in this range is a restart marker
  // and not part of a sample.
  for (std::size_t p = 0; p + 1 < file.size(); ++p)
    if (file[p] == 0xFF && file[p + 1] >= 0xD0 && file[p + 1] <= 0xD7) markers.push_back(p);
  ASSERT_GE(markers.size(), 12u);
  // Removes intervals 3 to 9 with their markers, counted from 0. Interval 10 now stands where 3 is
  // due, and the marker after it has number 10 mod 8 = 2 where 3 is due, seven steps ahead.
  // Cutting eight intervals would leave the numbers in sequence and the gap could not be noticed.
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(markers[2] + 2),
             file.begin() + static_cast<std::ptrdiff_t>(markers[9] + 2));

  jpeg::JpegDecoder decoder;
  int rows = 0;
  // Strips must join without gaps or overlap: the first starts at row 0 and each later one where
  // the last ended. The final bottom must be the picture's height, 45 for example, and not the 48
  // rows that whole 4:2:0 MCUs would cover.
  const auto sink = [&](const std::array<jpeg::DecodedPlane, 3>&, int top, int bottom) {
    EXPECT_EQ(top, rows);
    rows = bottom;
    return true;
  };
  ASSERT_EQ(decoder.decodeStrips(file, true, {}, sink), jpeg::DecodeStatus::Ok) << decoder.error();
  EXPECT_EQ(rows, c.height);

  const Outcome fast = decodeWith(file);
  ASSERT_EQ(fast.result, 0);
  const Outcome whole = decodePerSample(file);
  ASSERT_EQ(whole.result, 0);
  EXPECT_EQ(fast.samples, whole.samples);
}

// The pictures are 10, 5, 5 and 4 MCUs wide and have at least 15 MCUs, so seven consecutive ones
// from index 4 cross a row's end in each of them, and at least the 12 markers asked for are
// present.
INSTANTIATE_TEST_SUITE_P(Files, JpegSkippedRestartTest,
                         ::testing::Values(FileCase{"SkipGrey", 77, 45, "-grayscale", ""},
                                           FileCase{"Skip420", 77, 45, "-sample 2x2", ""},
                                           FileCase{"Skip444", 37, 23, "-sample 1x1", ""},
                                           FileCase{"Skip411", 125, 27, "-sample 4x1", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  int width, height;
  enum Source { Rgb, Grey, Ccir } source;
};

const EncodeCase kEncodes[] = {
    {"OnePixelRgb", 1, 1, EncodeCase::Rgb}, {"OddRgb", 37, 23, EncodeCase::Rgb},
    {"OddGrey", 37, 23, EncodeCase::Grey},  {"OddCcir", 37, 23, EncodeCase::Ccir},
    {"WideRgb", 131, 9, EncodeCase::Rgb},   {"TallCcir", 9, 77, EncodeCase::Ccir},
};

class JpegFastEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(JpegFastEncodeTest, EncodedFilesEqualThePerSamplePath) {
  const EncodeCase& c = GetParam();
  std::unique_ptr<CImageBuffer> buffer =
      bufferOf(makeTestPicture(c.width, c.height, c.source == EncodeCase::Grey));
  if (c.source == EncodeCase::Ccir) {
    auto ccir = std::make_unique<CImageCcirBuffer>();
    // The copy has to finish before the assignment below, which frees the buffer it reads from.
    ASSERT_TRUE(ccir->CopyFrom(*buffer));
    buffer = std::move(ccir);
  }
  for (unsigned mode : {CImageJpegCodecProcessor::modeHigh, CImageJpegCodecProcessor::modeMedium,
                        CImageJpegCodecProcessor::modeLow}) {
    const Bytes fast = encodeBuffer(*buffer, mode);
    Bytes perSample;
    {
      // The braces end this object's life before the next mode. Otherwise the next run meant to be
      // fast would take the per-sample path as well, and the comparison would prove nothing.
      PerSamplePaths off;
      perSample = encodeBuffer(*buffer, mode);
    }
    // encodeBuffer() returns no bytes on failure, so without this check two failed encodes would
    // count as equal.
    ASSERT_FALSE(fast.empty()) << mode;
    EXPECT_EQ(fast, perSample) << mode;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegFastEncodeTest, ::testing::ValuesIn(kEncodes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
