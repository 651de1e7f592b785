// Decoding checked against libjpeg-turbo's djpeg (float transform, no fancy
// upsampling), and progressive, multi-scan and restart variants checked
// against their baseline twins.

#include <gtest/gtest.h>

#include "imaging/core/ImageBuffer.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace jpegtest;

namespace {

// Builds base.jpg with cjpeg for each case and lets djpeg decode it into the oracle picture, all
// in SetUp(). One test holds our decoding of that file against the oracle within the bounds below.
// The others have jpegtran repack the same quantised coefficients into different scans or restart
// intervals, and require our decodings of both files to be equal to the last bit. The sample
// values are thus checked once, and the twins check the parsing of scans.
struct OracleCase {
  const char* name;
  bool grey;
  const char* sampling;
  int quality;
  bool optimise;
};

// Measured once against djpeg and held: the float transforms agree, the
// remaining differences (grey pictures have none) come from the colour
// conversion to RGB.
constexpr int kMaxChannelDifference = 2;
// With a peak of 255, an error of 1 in every sample gives about 48.1 dB. So 51 dB lets differences
// of 1 or 2 through only if they are sparse, with a mean square of about 0.52 at most.
constexpr double kMinPsnr = 51.0;

class JpegOracleTest : public ::testing::TestWithParam<OracleCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(jpegToolsInstalled());
    folder_ = scratchFolder(GetParam().name);
    const OracleCase& c = GetParam();
    // 101 x 67 is no multiple of any MCU size used here (101 = 3 * 32 + 5, 67 = 4 * 16 + 3), so
    // each case ends in partial MCUs.
    source_ = makeTestPicture(101, 67, c.grey);
    ASSERT_TRUE(writePnm(folder_ / "source.pnm", source_));
    std::string options = "-quality " + std::to_string(c.quality);
    if (!c.grey) options += std::string(" -sample ") + c.sampling;
    if (c.optimise) options += " -optimize";
    ASSERT_EQ(run("cjpeg " + options + " " + (folder_ / "source.pnm").string() + " > " +
                  (folder_ / "base.jpg").string()),
              0);
    ASSERT_EQ(run("djpeg -dct float -nosmooth " + (folder_ / "base.jpg").string() + " > " +
                  (folder_ / "oracle.pnm").string()),
              0);
    ASSERT_TRUE(readPnm(folder_ / "oracle.pnm", oracle_));
  }
  // ASSERT macros need a function returning void, so a failure is recorded with EXPECT and an
  // empty picture is returned in place of a missing buffer.
  Picture decodeFile(const std::string& name) {
    Decoded d = decode(readFile(folder_ / name));
    EXPECT_EQ(d.result, 0) << d.error;
    if (d.result != 0) return {};
    return pictureOf(*d.buffer, GetParam().grey ? 1 : 3);
  }
  void makeVariant(const std::string& command, const std::string& name) {
    ASSERT_EQ(run(command + " " + (folder_ / "base.jpg").string() + " > " + (folder_ / name).string()), 0);
  }

  std::filesystem::path folder_;
  Picture source_, oracle_;
};

TEST_P(JpegOracleTest, DecodesAsLibjpegTurbo) {
  const Picture ours = decodeFile("base.jpg");
  const Difference d = compare(ours, oracle_);
  EXPECT_LE(d.maxDifference, kMaxChannelDifference);
  EXPECT_GE(d.psnr, kMinPsnr);
}

TEST_P(JpegOracleTest, ProgressiveTwinDecodesIdentically) {
  makeVariant("jpegtran -progressive", "progressive.jpg");
  EXPECT_EQ(compare(decodeFile("progressive.jpg"), decodeFile("base.jpg")).maxDifference, 0);
}

TEST_P(JpegOracleTest, CustomScanScriptDecodesIdentically) {
  // Unusual order: AC bands before the DC refinement, chroma first, and
  // successive approximation on both DC and AC.
  const bool grey = GetParam().grey;
  // Each line gives the components, the first and last coefficient, then the previous and the new
  // bit position. A value of 13 in luminance AC is sent as 13 >> 2 = 3, then refined by bit 0 to 6
  // and by bit 1 to 13.
  std::string script =
      grey ? "0: 0 0 0 1;\n0: 1 5 0 2;\n0: 6 63 0 2;\n0: 1 63 2 1;\n0: 0 0 1 0;\n0: 1 63 1 0;\n"
           : "0,1,2: 0 0 0 1;\n2: 1 63 0 0;\n1: 1 63 0 0;\n0: 1 5 0 2;\n0: 6 63 0 2;\n"
             "0: 1 63 2 1;\n0,1,2: 0 0 1 0;\n0: 1 63 1 0;\n";
  ASSERT_TRUE(writeFile(folder_ / "scans.txt", {script.begin(), script.end()}));
  makeVariant("jpegtran -scans " + (folder_ / "scans.txt").string(), "scripted.jpg");
  EXPECT_EQ(compare(decodeFile("scripted.jpg"), decodeFile("base.jpg")).maxDifference, 0);
}

// A grey picture's one component has one scan anyway.
class JpegColourOracleTest : public JpegOracleTest {};

TEST_P(JpegColourOracleTest, SequentialScanPerComponentDecodesIdentically) {
  // The order 2, 0, 1 differs from the frame's, so the decoder has to match scans to planes by
  // component and not by arrival.
  const std::string script = "2: 0 63 0 0;\n0: 0 63 0 0;\n1: 0 63 0 0;\n";
  ASSERT_TRUE(writeFile(folder_ / "seq.txt", {script.begin(), script.end()}));
  makeVariant("jpegtran -scans " + (folder_ / "seq.txt").string(), "sequential.jpg");
  EXPECT_EQ(compare(decodeFile("sequential.jpg"), decodeFile("base.jpg")).maxDifference, 0);
}

TEST_P(JpegOracleTest, RestartIntervalsDecodeIdentically) {
  // A plain number counts MCU rows and the suffix B counts single MCUs. Each round overwrites
  // restart.jpg.
  for (const char* interval : {"1", "3", "2B"}) {
    makeVariant(std::string("jpegtran -restart ") + interval, "restart.jpg");
    EXPECT_EQ(compare(decodeFile("restart.jpg"), decodeFile("base.jpg")).maxDifference, 0) << interval;
  }
}

// The grey cases must stay at the front of kCases and match this count, because the colour tests
// start right after them.
constexpr int kGreyCases = 2;
const OracleCase kCases[] = {
    {"grey50", true, "1x1", 50, false},     {"grey95opt", true, "1x1", 95, true},
    {"c444q75", false, "1x1", 75, false},   {"c422q50", false, "2x1", 50, false},
    {"c420q75", false, "2x2", 75, false},   {"c420q95opt", false, "2x2", 95, true},
    {"c440q95", false, "1x2", 95, false},   {"c411q75opt", false, "4x1", 75, true},
    {"c422q95opt", false, "2x1", 95, true}, {"c444q50opt", false, "1x1", 50, true},
};

const auto caseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Kinds, JpegOracleTest, ::testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(Kinds, JpegColourOracleTest,
                         ::testing::ValuesIn(std::begin(kCases) + kGreyCases, std::end(kCases)), caseName);

}  // namespace
