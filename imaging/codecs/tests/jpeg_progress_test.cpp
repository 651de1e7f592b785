// Progress and cancellation of the JPEG codec: the percentages shown while
// decoding and encoding rise to 100 through the expected stages, and a
// progress window cancelled part way stops the run with result 1 and no
// output.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/MemFile.h"
#include "testing/imaging/JpegTestSupport.h"

using namespace jpegtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Records every shown percentage and asks to cancel after a number of them.
class RecordingStatusWindow : public CImageProcessorStatusWindow {
 public:
  explicit RecordingStatusWindow(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}
  std::vector<int> percents;

 protected:
  void Show(const std::u16string&, int percent) override {
    percents.push_back(percent);
    if (static_cast<int>(percents.size()) == cancelAfter_) RequestCancel();
  }

 private:
  int cancelAfter_;
};

constexpr int kWidth = 64, kHeight = 48;  // 4 x 3 colour MCUs of 16 x 16

enum class Kind { Sequential, Progressive };

struct RunCase {
  const char* name;
  bool encoding;
  bool grey;
  Kind kind;
};

const RunCase kRuns[] = {
    {"DecodeColour", false, false, Kind::Sequential},       {"DecodeGrey", false, true, Kind::Sequential},
    {"DecodeProgressive", false, false, Kind::Progressive}, {"EncodeColour", true, false, Kind::Sequential},
    {"EncodeGrey", true, true, Kind::Sequential},
};

Bytes progressiveOf(const Bytes& baseline) {
  const auto folder = scratchFolder("progress");
  if (!writeFile(folder / "base.jpg", baseline)) return {};
  if (run("jpegtran -progressive " + (folder / "base.jpg").string() + " > " +
          (folder / "prog.jpg").string()) != 0)
    return {};
  return readFile(folder / "prog.jpg");
}

// One codec run with a recording window: decodes `file`, or encodes `input`
// when given.
struct Outcome {
  int result = -1;
  int outputs = 0;          // decode: outputs handed out
  std::size_t written = 0;  // encode: bytes in the file
  std::vector<int> percents;
};

Outcome runCodec(const Bytes& file, CImageBuffer* input, int cancelAfter = -1) {
  RecordingStatusWindow window(cancelAfter);
  CImageJpegCodecProcessor codec;
  codec.AttachStatus(&window, nullptr, 0, 100);
  CMemFile memory(file);
  codec.SetFile(&memory);
  if (input) codec.AddInput(input);
  Outcome o;
  o.result = codec.Process();
  o.outputs = input ? 0 : codec.GetOutputCount();
  o.written = input ? memory.Data().size() : 0;
  o.percents = window.percents;
  return o;
}

class JpegProgressTest : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    const RunCase& c = GetParam();
    const Picture source = makeTestPicture(kWidth, kHeight, c.grey);
    if (c.encoding) {
      input_ = bufferOf(source);
      return;
    }
    file_ = encode(source, CImageJpegCodecProcessor::modeMedium);
    ASSERT_FALSE(file_.empty());
    if (c.kind == Kind::Progressive) {
      ASSERT_TRUE(jpegToolsInstalled());
      file_ = progressiveOf(file_);
      ASSERT_FALSE(file_.empty());
    }
  }

  Outcome runWith(int cancelAfter = -1) { return runCodec(file_, input_.get(), cancelAfter); }

  std::unique_ptr<CImageBuffer> input_;
  Bytes file_;
};

TEST_P(JpegProgressTest, PercentagesRiseToOneHundred) {
  const Outcome o = runWith();
  ASSERT_EQ(o.result, 0);
  const auto& p = o.percents;
  ASSERT_GE(p.size(), 5u);
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
  EXPECT_EQ(p.back(), 100);
  EXPECT_GE(p.front(), 0);
}

TEST_P(JpegProgressTest, CancelledWindowStopsWithoutOutput) {
  const Outcome full = runWith();
  ASSERT_EQ(full.result, 0);
  const int reports = static_cast<int>(full.percents.size());
  // Cancelled at the first report, in the middle, and just before the end.
  for (int cancelAfter : {1, reports / 2, reports - 1}) {
    const Outcome o = runWith(cancelAfter);
    EXPECT_EQ(o.result, CImageCodecProcessor::resultCancelled) << cancelAfter;
    EXPECT_EQ(o.outputs, 0) << cancelAfter;
    EXPECT_EQ(o.written, 0u) << cancelAfter;
    EXPECT_EQ(static_cast<int>(o.percents.size()), cancelAfter) << "stops at the cancelled report";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, JpegProgressTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

std::set<int> percentsFrom(const std::vector<int>& all, int low) {
  std::set<int> s;
  for (int p : all)
    if (p >= low) s.insert(p);
  return s;
}

TEST(JpegProgress, StoringRowsReportsEightyPlusTwentyTimesRowOverHeight) {
  const Bytes file = encode(makeTestPicture(kWidth, kHeight, false), CImageJpegCodecProcessor::modeMedium);
  const Outcome o = runCodec(file, nullptr);
  ASSERT_EQ(o.result, 0);
  std::set<int> expected{100};
  for (int row = 0; row < kHeight; ++row) expected.insert(80 + 20 * row / kHeight);
  EXPECT_EQ(percentsFrom(o.percents, 80), expected);
  EXPECT_LT(o.percents.front(), 80) << "decoding reports before storing";
}

TEST(JpegProgress, SecondPassReportsEightyFivePlusFifteenTimesMcuOverCount) {
  std::unique_ptr<CImageBuffer> buffer = bufferOf(makeTestPicture(kWidth, kHeight, false));
  const Outcome o = runCodec({}, buffer.get());
  ASSERT_EQ(o.result, 0);
  // 12 MCUs in rows of 4: the end of each row is a third of the pass.
  EXPECT_EQ(percentsFrom(o.percents, 85), (std::set<int>{85, 90, 95, 100}));
}

TEST(JpegProgress, WithoutWindowTheCodecRunsAsBefore) {
  const Picture source = makeTestPicture(kWidth, kHeight, false);
  const Bytes file = encode(source, CImageJpegCodecProcessor::modeHigh);
  ASSERT_FALSE(file.empty());
  const Decoded d = decode(file);
  ASSERT_EQ(d.result, 0);
  ASSERT_TRUE(d.buffer);
  EXPECT_GE(compare(pictureOf(*d.buffer, 3), source).psnr, 30.0);
}

}  // namespace
