// The codec manager: file types offered, trying codecs in turn, the chooser,
// cancel, failures to open, and the settings folder; plus processor lists.

#include <gtest/gtest.h>

#include "imaging/codecs/ImageCodecManager.h"
#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/codecs/ImageSettings.h"
#include "imaging/codecs/tests/support/BmpTestSupport.h"
#include "imaging/core/DiskFile.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"
#include "testing/imaging/JpegTestSupport.h"

namespace {

// A second format for the manager to fall back on: any file starting "QQ".
class CTestCodec : public CImageCodecProcessor {
  QRN_DECLARE_DYNAMIC(CTestCodec)

 public:
  std::u16string GetName() const override { return u"Test"; }
  std::u16string GetExtensions() const override { return u"*.tst"; }
  std::u16string GetDefaultExtension() const override { return u"tst"; }
  int Decode() override {
    BYTE b[2] = {};
    GetFile()->Read(b, 2);
    if (b[0] != 'Q' || b[1] != 'Q') return 2;
    auto* buffer = new CImageRgbBuffer;
    buffer->Create(1, 1);
    AddOutput(buffer, true);
    return 0;
  }
};
QRN_IMPLEMENT_DYNCREATE(CTestCodec, CImageCodecProcessor)

class ScriptedChooser : public IImageFileChooser {
 public:
  bool Choose(const ImageFileRequest& request, std::u16string& path, int& index) override {
    last = request;
    entries = *request.entries;
    path = answer;
    index = filterIndex;
    return ok;
  }
  ImageFileRequest last;
  std::vector<CImageCodecManagerMode> entries;
  std::u16string answer;
  int filterIndex = 0;
  bool ok = true;
};

class FolderSettings : public IImageSettings {
 public:
  std::u16string GetJpegDefaultDir() const override { return folder; }
  void SetJpegDefaultDir(const std::u16string& f) override { folder = f; }
  std::u16string folder;
};

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST(CodecManager, OpenDialogListsAllTypesFirstAndAllFilesLast) {
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.RegisterCodec(RUNTIME_CLASS(CTestCodec));
  EXPECT_EQ(CImageCodecManager::BuildFilter(manager.BuildEntries(false)),
            u"All picture types|*.bmp;*.tst|Bitmap|*.bmp|Test|*.tst|All Files (*.*)|*.*||");
  CImageCodecManager single;
  single.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  EXPECT_EQ(CImageCodecManager::BuildFilter(single.BuildEntries(false)),
            u"Bitmap|*.bmp|All Files (*.*)|*.*||");
  const auto writing = single.BuildEntries(true);
  ASSERT_EQ(writing.size(), 5u);
  EXPECT_EQ(CImageCodecManager::BuildFilter(writing).substr(0, 28), u"Bitmap (True colors)|*.bmp|B");
}

TEST(CodecManager, ReadingFallsBackToTheNextCodecFromTheSameByte) {
  const std::vector<BYTE> bytes{'Q', 'Q', 1, 2};
  CMemFile file(bytes);
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.RegisterCodec(RUNTIME_CLASS(CTestCodec));
  manager.SetFile(&file);
  EXPECT_EQ(manager.Process(), 0);
  EXPECT_EQ(manager.GetLastCodec(), RUNTIME_CLASS(CTestCodec));
  std::unique_ptr<CObject> out(manager.DetachOutput(0));
  EXPECT_NE(dynamic_cast<CImageRgbBuffer*>(out.get()), nullptr);
}

TEST(CodecManager, UnknownFileFailsWithStatusOneAndTruncatedBmpWithStatusThree) {
  const std::vector<BYTE> junk{'X', 'Y', 'Z'};
  CMemFile file(junk);
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.SetFile(&file);
  EXPECT_EQ(manager.Process(), 2);
  EXPECT_EQ(manager.GetStatus(), 1);
  bmptest::BmpSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.data.assign(48, 7);
  auto bmp = bmptest::buildBmp(spec);
  bmp.resize(bmp.size() - 5);
  CMemFile truncated(bmp);
  manager.SetFile(&truncated);
  EXPECT_EQ(manager.Process(), 2);
  EXPECT_EQ(manager.GetStatus(), 3);
  EXPECT_EQ(manager.GetCause(), CFileException::endOfFile);
}

// A BMP of 24-bit pixels declaring `width` x `height`; with headerOnly its pixels are left out.
std::vector<BYTE> BmpDeclaring(LONG width, LONG height, bool headerOnly) {
  bmptest::BmpSpec spec;
  spec.width = width;
  spec.height = height;
  if (!headerOnly) spec.data.assign(static_cast<std::size_t>((width * 3 + 3) / 4 * 4 * height), 0x5A);
  return bmptest::buildBmp(spec);
}

struct LargestCase {
  const char* name;
  std::vector<BYTE> file;
  bool limited;
  int result, status;
};

class CodecManagerLargest : public ::testing::TestWithParam<LargestCase> {};

// Damaged files whose headers declare too much are refused as too large, so
// the check cannot have waited for the pixels; without a limit they fail as
// the damage makes them.
TEST_P(CodecManagerLargest, RefusesAHeaderDeclaringMoreBeforeDecodingIt) {
  const LargestCase& c = GetParam();
  CMemFile file(c.file);
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.RegisterCodec(RUNTIME_CLASS(CImageJpegCodecProcessor));
  if (c.limited) manager.SetLargestPicture(1024, 768);
  manager.SetFile(&file);
  EXPECT_EQ(manager.Process(), c.result);
  EXPECT_EQ(manager.GetStatus(), c.status);
  std::unique_ptr<CObject> out(manager.DetachOutput(0));
  EXPECT_EQ(out != nullptr, c.result == 0);
}

const auto kStatusTooLarge = CImageCodecProcessor::statusTooLarge;
const auto kStatusFileError = CImageCodecProcessor::statusFileError;

INSTANTIATE_TEST_SUITE_P(
    Files, CodecManagerLargest,
    ::testing::Values(
        LargestCase{"JpegHeader16384x4096", jpegtest::declaringSize(16384, 4096, true), true, 2,
                    kStatusTooLarge},
        LargestCase{"JpegHeader1025x768", jpegtest::declaringSize(1025, 768, true), true, 2, kStatusTooLarge},
        LargestCase{"JpegHeader1024x769", jpegtest::declaringSize(1024, 769, true), true, 2, kStatusTooLarge},
        LargestCase{"JpegHeader1024x768", jpegtest::declaringSize(1024, 768, true), true, 2,
                    kStatusFileError},
        LargestCase{"JpegHeaderUnlimited", jpegtest::declaringSize(1025, 768, true), false, 2,
                    kStatusFileError},
        LargestCase{"JpegWhole16x16", jpegtest::declaringSize(16, 16, false), true, 0, 1},
        LargestCase{"BmpHeader1025x768", BmpDeclaring(1025, 768, true), true, 2, kStatusTooLarge},
        LargestCase{"BmpHeader16384x16384", BmpDeclaring(16384, 16384, true), true, 2, kStatusTooLarge},
        // The JPEG codec tried next answers "not mine" for these.
        LargestCase{"BmpHeader1024x768", BmpDeclaring(1024, 768, true), true, 2, 1},
        LargestCase{"BmpHeaderUnlimited", BmpDeclaring(1025, 768, true), false, 2, 1},
        LargestCase{"BmpWhole1024x768", BmpDeclaring(1024, 768, false), true, 0, 1},
        LargestCase{"BmpWhole1024x769", BmpDeclaring(1024, 769, false), true, 2, kStatusTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodecManager, ChooserPathIsOpenedAndItsFolderRemembered) {
  const auto folder = jpegtest::scratchFolder("manager");
  const auto path = folder / "pic.bmp";
  CImageRgbBuffer picture;
  picture.Create(3, 2);
  ASSERT_TRUE(jpegtest::writeFile(path, bmptest::encodeBmp(picture, 1)));
  ScriptedChooser chooser;
  chooser.answer = U16(path.string());
  FolderSettings settings;
  settings.folder = u"/start/here/";
  IImageSettings::SetCurrent(&settings);
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.SetFileChooser(&chooser);
  EXPECT_EQ(manager.Process(), 0);
  EXPECT_EQ(chooser.last.initialFolder, u"/start/here/");
  EXPECT_EQ(chooser.last.flags, 0x80006u);
  EXPECT_FALSE(chooser.last.save);
  EXPECT_EQ(settings.folder, U16(folder.string() + "/"));
  EXPECT_EQ(manager.GetPath(), chooser.answer);
  IImageSettings::SetCurrent(nullptr);
  std::filesystem::remove_all(folder);
}

TEST(CodecManager, CancelAnswersOneAndMissingFileAnswersTwoWithItsCause) {
  ScriptedChooser chooser;
  chooser.ok = false;
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.SetFileChooser(&chooser);
  EXPECT_EQ(manager.Process(), 1);
  EXPECT_TRUE(manager.GetPath().empty());
  CImageCodecManager direct;
  direct.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  direct.SetPath(u"/no/such/folder/pic.bmp");
  EXPECT_EQ(direct.Process(), 2);
  EXPECT_EQ(direct.GetStatus(), 3);
  EXPECT_EQ(direct.GetCause(), CFileException::fileNotFound);
}

TEST(CodecManager, WithoutItsOwnChooserTheProcessDefaultIsAskedAndWithoutOneTheRequestIsCancelled) {
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  ASSERT_EQ(IImageFileChooser::Default(), nullptr);
  EXPECT_EQ(manager.Process(), 1);

  ScriptedChooser chooser;
  chooser.ok = false;
  IImageFileChooser::SetDefault(&chooser);
  EXPECT_EQ(manager.Process(), 1);
  IImageFileChooser::SetDefault(nullptr);
  EXPECT_FALSE(chooser.last.save);
  ASSERT_NE(chooser.last.entries, nullptr);
  EXPECT_EQ(chooser.entries.back().m_codecName, CImageCodecManager::kAllFiles);
}

TEST(CodecManager, SavingUsesTheChosenModeAndRefusesAFilterBeyondTheEntries) {
  const auto folder = jpegtest::scratchFolder("manager-save");
  CImageRgbBuffer picture;
  picture.Create(5, 5);
  ScriptedChooser chooser;
  chooser.answer = U16((folder / "out.bmp").string());
  chooser.filterIndex = 4;  // "16 colors"
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.SetFileChooser(&chooser);
  manager.AddInput(&picture);
  EXPECT_EQ(manager.Process(), 0);
  EXPECT_TRUE(chooser.last.save);
  const auto file = jpegtest::readFile(folder / "out.bmp");
  ASSERT_GT(file.size(), 30u);
  EXPECT_EQ(file[28], 4);
  chooser.filterIndex = 9;
  manager.SetPath(u"", true);
  EXPECT_EQ(manager.Process(), 2);
  EXPECT_TRUE(manager.GetPath().empty());
  std::filesystem::remove_all(folder);
}

TEST(CodecProcessor, SelectModeWithAnUnknownIdentifierSelectsTheLast) {
  CImageDibCodecProcessor codec;
  codec.SelectMode(99);
  ASSERT_NE(codec.GetSelectedMode(), nullptr);
  EXPECT_EQ(codec.GetSelectedMode()->m_identifier, 5u);
  codec.SelectMode(2);
  EXPECT_EQ(codec.GetSelectedMode()->m_identifier, 2u);
}

TEST(ImageProcessor, OutputsMoveWithTheirOwnership) {
  CImageProcessor a, b;
  auto* owned = new CImageRgbBuffer;
  CImageRgbBuffer notOwned;
  b.AddOutput(owned, true);
  b.AddOutput(&notOwned);
  a.TakeOutputs(b);
  EXPECT_EQ(a.GetOutputCount(), 2);
  EXPECT_TRUE(a.IsOwned(owned));
  EXPECT_FALSE(b.IsOwned(owned));
  EXPECT_EQ(a.GetOutput(-1), &notOwned);
  EXPECT_EQ(a.GetOutput(5), nullptr);
  std::unique_ptr<CObject> taken(a.DetachOutput(0));
  EXPECT_EQ(taken.get(), owned);
  EXPECT_FALSE(a.IsOwned(owned));
  EXPECT_EQ(a.AddInput(&notOwned), 0);
  EXPECT_EQ(a.AddInput(&notOwned), 1);
}

TEST(ImageProcessor, ProgressRangesNestInTheParent) {
  CImageProcessor parent, child;
  parent.CreateStatusWindow();
  parent.SetProgressRange(nullptr, 50, 100);
  child.AttachStatus(nullptr, &parent, 0, 50);
  child.SetStatus(u"Working", 50);
  ASSERT_NE(child.GetStatusWindow(), nullptr);
  EXPECT_EQ(child.GetStatusWindow()->GetPercent(), 62);
  EXPECT_EQ(child.GetStatusWindow()->GetText(), u"Working");
}
