// The boot-logo editor against the real server's logo module: loading, the
// frame a picture gets, the menu states, Update BIOS File and Exit.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <utility>
#include <vector>

#include "LogoEditorFixture.h"
#include "gui/common/ApplicationIcon.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/logo/PrompterImageChooser.h"
#include "gui/logo/SplashDlg.h"
#include "gui/logo/SplashWnd.h"
#include "imaging/codecs/ImageCodecManager.h"
#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "server/typelib/QrnSEServerForwarding.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/LogoPictures.h"
#include "testing/imaging/JpegTestSupport.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// The text of the box that a failed load ends with. A file that can't be decoded gets it alone, a
// picture that is too large gets it as the second box, after the one about its size.
const QString kGeneral =
    QStringLiteral("Unexpected error while loading the file.  Image format may be unsupported.");
constexpr unsigned kWarning = MB_OK | MB_ICONEXCLAMATION;

// Gives the TEST_F tests here a suite name of their own. The suites with parameters derive from
// LogoEditorFixture or LogoRefusedSizeFixture instead.
class LogoEditorTest : public LogoEditorFixture {};

// A picture's size and the frame expected for it. In {641, 480, 800, 600} one pixel of width
// beyond 640 moves the picture to the 800x600 frame, though its height would still fit the smaller
// one.
struct SizeCase {
  int width, height, frameWidth, frameHeight;
};

class LogoSizeTest : public LogoEditorFixture, public ::testing::WithParamInterface<SizeCase> {};

// The preview's size is checked in the open editor, the module's maxima only after Update BIOS
// File has sent them. For 641x480 the module must answer 800 and 600, so it is the frame that is
// sent and not the picture's own size.
TEST_P(LogoSizeTest, PictureGetsTheFrameOfItsClassAndTheModuleItsMaxima) {
  const SizeCase c = GetParam();
  const QString path = picture(QStringLiteral("logo.bmp"), c.width, c.height);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    EXPECT_EQ(editor.preview()->size(), QSize(c.frameWidth, c.frameHeight));
    // The preview starts right under the menu bar and fills the rest of the window, so the window
    // is as wide as the frame and higher than it by the menu bar alone.
    EXPECT_EQ(editor.preview()->geometry().topLeft(), QPoint(0, editor.menuBar()->height()));
    EXPECT_EQ(editor.size(), QSize(c.frameWidth, c.frameHeight + editor.menuBar()->height()));
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    editor.reject();
  });
  // Read from the module after the editor has closed, so the values have reached the server and
  // are not just the dialog's state.
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocXMax), c.frameWidth);
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocYMax), c.frameHeight);
}

// The three frames at their exact size, and the first two exceeded by one pixel of width. Going
// one pixel past the third is a refusal, which LogoTooLargeTest covers.
INSTANTIATE_TEST_SUITE_P(Sizes, LogoSizeTest,
                         ::testing::Values(SizeCase{640, 480, 640, 480}, SizeCase{641, 480, 800, 600},
                                           SizeCase{800, 600, 800, 600}, SizeCase{801, 600, 1024, 768},
                                           SizeCase{1024, 768, 1024, 768}));

// Shared by two suites: one refuses whole pictures, the other files that hold little more than
// headers. Both must end in the same two boxes and the same kept picture.
class LogoRefusedSizeFixture : public LogoEditorFixture {
 protected:
  // Opens `large` over a 640x480 picture: the size box, then the general
  // message, and the editor keeps the first picture.
  void expectRefusedOverFirst(const QString& large) {
    const QString first = picture(QStringLiteral("first.bmp"), 640, 480);
    runEditor([&](SplashDlg& editor) {
      open(editor, first);
      // The answers are queued before the command, because the command asks for the file and shows
      // both boxes before it returns.
      prompter.expectOpenFile(large);
      prompter.expectBox(loadString(IDS_GRAPHICS_TOO_LARGE), MB_OK | MB_ICONWARNING | 0x40000 | 0x10000);
      prompter.expectBox(kGeneral, kWarning);
      command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
      // Path, width, height and preview are checked one by one, so a refusal that had already
      // replaced part of the state would show up here.
      EXPECT_EQ(editor.picturePath(), first);
      EXPECT_EQ(editor.pictureWidth(), 640);
      EXPECT_EQ(editor.pictureHeight(), 480);
      EXPECT_EQ(editor.preview()->size(), QSize(640, 480));
      editor.reject();
    });
  }
};

class LogoTooLargeTest : public LogoRefusedSizeFixture, public ::testing::WithParamInterface<QSize> {};

TEST_P(LogoTooLargeTest, IsRefusedAndThePreviousPictureStays) {
  expectRefusedOverFirst(picture(QStringLiteral("large.bmp"), GetParam().width(), GetParam().height()));
}

// Each size breaks one limit by one pixel and keeps the other, so width and height must both be
// checked. 1024x768 itself is accepted in LogoSizeTest.
INSTANTIATE_TEST_SUITE_P(Sizes, LogoTooLargeTest, ::testing::Values(QSize(1025, 768), QSize(1024, 769)));

// The name serves twice: as the file's name in the picture folder and, with its point replaced, as
// the name of the test case.
struct DeclaredCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class LogoDeclaredTooLargeTest : public LogoRefusedSizeFixture,
                                 public ::testing::WithParamInterface<DeclaredCase> {};

// Files cut after their headers: the size box can only come from the header,
// before any pixel is decoded (a decode would fail on the missing data and
// show the general message alone).
TEST_P(LogoDeclaredTooLargeTest, IsRefusedFromItsHeaderWithTheSizeBox) {
  const QString large = pictureFolder + '/' + GetParam().name;
  // The bytes are written as they are instead of through picture(), which makes whole pictures. If
  // the write fails the test stops, since a missing file would be refused for another reason.
  ASSERT_TRUE(jpegtest::writeFile(large.toStdString(), GetParam().bytes));
  expectRefusedOverFirst(large);
}

// The headers of a small bitmap, changed to declare `width` x `height`, without its pixels.
std::vector<std::uint8_t> bmpHeaderDeclaring(std::uint32_t width, std::uint32_t height) {
  // Starting from a sound 4x4 bitmap keeps the other header fields valid, so the declared size is
  // the one thing the editor can object to.
  std::vector<std::uint8_t> bmp = fixture::logoBmp(4, 4);
  for (int i = 0; i < 4; ++i) {
    // A BMP header holds the width at byte 18 and the height at byte 22, each as four bytes with
    // the lowest first. 1024 becomes 0, 4, 0, 0 and 769 becomes 1, 3, 0, 0.
    bmp[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    bmp[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  // Bytes 10 and 11 are the low half of the offset at which the pixels start, enough for so small
  // a file. The shift binds tighter than the or, so this is low + 256 * high, and cutting there
  // drops exactly the pixels.
  bmp.resize(bmp[10] | bmp[11] << 8);
  return bmp;
}

// Both formats appear with a size just one pixel over a limit and with one far beyond it. Test
// names may hold only letters, digits and underscores, so wide.jpg is listed as wide_jpg.
INSTANTIATE_TEST_SUITE_P(
    Files, LogoDeclaredTooLargeTest,
    ::testing::Values(DeclaredCase{"wide.jpg", jpegtest::declaringSize(16384, 4096, true)},
                      DeclaredCase{"just_wider.jpg", jpegtest::declaringSize(1025, 768, true)},
                      DeclaredCase{"just_taller.bmp", bmpHeaderDeclaring(1024, 769)},
                      DeclaredCase{"huge.bmp", bmpHeaderDeclaring(16384, 16384)}),
    [](const auto& info) { return QString::fromLatin1(info.param.name).replace('.', '_').toStdString(); });

// Cancelled ends without a box, the next three kinds end with the general message, and Bmp and
// Jpeg are loaded.
enum class LoadKind { Cancelled, NoPicture, TruncatedJpeg, ZeroWide, Bmp, Jpeg };

class LogoLoadTest : public LogoEditorFixture, public ::testing::WithParamInterface<LoadKind> {};

// Each kind first prepares its file, then all run through the same checks: loaded, modified and
// path must agree with one another, and the start folder must follow the choice.
TEST_P(LogoLoadTest, AcceptsPicturesAndRefusesTheRest) {
  const LoadKind kind = GetParam();
  QString path;
  switch (kind) {
    case LoadKind::Cancelled:
      // The path stays empty, and an empty answer from the file dialog stands for Cancel.
      break;
    case LoadKind::NoPicture: {
      // The name ends in .bmp, so the file can be refused only for its contents.
      path = pictureFolder + "/notes.bmp";
      // The QFile lives just to the end of this block. Its destructor flushes and closes the file
      // before the editor reads it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("these are no pixels\r\n");
      break;
    }
    case LoadKind::TruncatedJpeg: {
      const QString whole = picture(QStringLiteral("whole.jpg"), 640, 480, "JPEG");
      QFile file(whole);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      // Up to the start of the scan: headers but no picture.
      const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
      // indexOf answers -1 when the marker is not found. The cut below would then keep 19 bytes,
      // and the test would no longer be about a file with whole headers.
      ASSERT_GT(scan, 0);
      path = pictureFolder + "/cut.jpg";
      QFile cut(path);
      ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
      // Keeps the two marker bytes and the 18 after them. With the marker at 600 the file ends
      // after 620 bytes, past the header that holds the size but without the picture's data.
      cut.write(bytes.left(scan + 20));
      break;
    }
    case LoadKind::ZeroWide: {
      // A bitmap whose header gives a height of 480 but a width of 0. It must be refused like a
      // broken file and must not be loaded as an empty picture.
      const std::vector<std::uint8_t> bytes = fixture::logoBmp(0, 480);
      path = pictureFolder + "/empty.bmp";
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
      break;
    }
    case LoadKind::Bmp:
      // The name is in upper case, and picturePath() is later compared with it exactly, so the
      // editor must keep the path as it was chosen.
      path = picture(QStringLiteral("LOGO.BMP"), 640, 480);
      break;
    case LoadKind::Jpeg:
      path = picture(QStringLiteral("logo.jpg"), 800, 600, "JPEG");
      break;
  }
  const bool accepted = kind == LoadKind::Bmp || kind == LoadKind::Jpeg;
  // Differs from the picture folder, so the checks at the end can tell whether the start folder
  // was handed to the dialog and whether it was replaced.
  app->settings().jpegDefaultDir = QStringLiteral("/start/here/");
  runEditor([&](SplashDlg& editor) {
    prompter.expectOpenFile(path);
    if (kind == LoadKind::NoPicture || kind == LoadKind::TruncatedJpeg || kind == LoadKind::ZeroWide)
      prompter.expectBox(kGeneral, kWarning);
    command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    EXPECT_EQ(editor.pictureLoaded(), accepted);
    EXPECT_EQ(editor.modified(), accepted);
    EXPECT_EQ(editor.picturePath(), accepted ? path : QString());
    editor.reject();
  });
  // front() on an empty list would be undefined, so the test stops here if no question was asked.
  ASSERT_FALSE(prompter.asked().empty());
  EXPECT_EQ(prompter.asked().front().kind, ScriptedPrompter::Kind::OpenFile);
  EXPECT_EQ(prompter.asked().front().initialFolder, QStringLiteral("/start/here/"));
  // The chosen file's folder is remembered with its closing slash even when the file is then
  // refused. Only a cancelled dialog leaves the setting alone.
  EXPECT_EQ(app->settings().jpegDefaultDir,
            kind == LoadKind::Cancelled ? QStringLiteral("/start/here/") : pictureFolder + '/');
}

INSTANTIATE_TEST_SUITE_P(Files, LogoLoadTest,
                         ::testing::Values(LoadKind::Cancelled, LoadKind::NoPicture, LoadKind::TruncatedJpeg,
                                           LoadKind::ZeroWide, LoadKind::Bmp, LoadKind::Jpeg));

TEST(LogoFileFilter, MatchesExtensionsWhateverTheirCase) {
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.RegisterCodec(RUNTIME_CLASS(CImageJpegCodecProcessor));
  // The built filter puts '|' between its fields, a description followed by its patterns, and ';'
  // between the patterns. Field 1 therefore holds the patterns of the first entry.
  const QString filter = PrompterImageChooser::caseFreeFilter(
      QString::fromStdU16String(CImageCodecManager::BuildFilter(manager.BuildEntries(false))));
  // The first entry is every picture type.
  const QStringList patterns = filter.split(u'|').at(1).split(u';');
  // The match is case-sensitive on purpose: LOGO.BMP can pass only if the patterns themselves
  // allow for both cases. One matching pattern is enough.
  const auto matches = [&patterns](const QString& name) {
    for (const QString& pattern : patterns)
      if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch()) return true;
    return false;
  };
  for (const char* name : {"logo.bmp", "LOGO.BMP", "Logo.Bmp", "photo.JPG", "photo.jpeg"})
    EXPECT_TRUE(matches(QString::fromLatin1(name))) << name;
  // Without this check a pattern that takes every file would pass the test too.
  EXPECT_FALSE(matches(QStringLiteral("logo.txt")));
}

// The state expected of one menu command, found by its id.
struct MenuState {
  int id;
  bool enabled, checked;
};

TEST_F(LogoEditorTest, TheEditorsWindowCarriesTheApplicationsIcon) {
  // The main window's, which the windows it owns show too.
  const QImage expected = applicationIcon().pixmap(32, 32).toImage();
  // Two null images compare equal, so without this check the test would pass with no icon at all.
  ASSERT_FALSE(expected.isNull());
  runEditor([&](SplashDlg& editor) {
    // With no parent widget there is no parent window whose icon the editor could show.
    EXPECT_EQ(editor.parentWidget(), nullptr);
    EXPECT_EQ(editor.windowIcon().pixmap(32, 32).toImage(), expected);
  });
}

TEST_F(LogoEditorTest, MenuStatesFollowTheEditorAsEachMenuOpens) {
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  const auto expectStates = [](SplashDlg& editor, std::initializer_list<MenuState> states, const char* when) {
    // The states are brought up to date when a menu is about to open, so the signal is sent for
    // each menu before looking. Without it the actions would still show the state of an earlier
    // step.
    for (QMenu* menu : editor.menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
    for (const MenuState& state : states) {
      EXPECT_EQ(editor.action(state.id)->isEnabled(), state.enabled) << when << " " << state.id;
      EXPECT_EQ(editor.action(state.id)->isChecked(), state.checked) << when << " " << state.id;
    }
  };
  runEditor([&](SplashDlg& editor) {
    // Upper left is checked from the start although it is disabled: it is the corner in force
    // until another one is chosen.
    expectStates(editor,
                 {{SplashDlg::ID_FILE_OPEN_GRAPHICS, true, false},
                  {SplashDlg::ID_FILE_UPDATE_BIOS, false, false},
                  {SplashDlg::ID_FILE_EXIT, true, false},
                  {SplashDlg::ID_BADGE_DISPLAY, false, false},
                  {SplashDlg::ID_BADGE_UPPER_LEFT, false, true},
                  {SplashDlg::ID_BADGE_LOWER_RIGHT, false, false},
                  {SplashDlg::ID_BADGE_CUSTOM, false, false}},
                 "nothing loaded");
    // Loading enables the update and the badge switch, but the corners stay disabled until the
    // badge is switched on.
    open(editor, path);
    expectStates(editor,
                 {{SplashDlg::ID_FILE_UPDATE_BIOS, true, false},
                  {SplashDlg::ID_BADGE_DISPLAY, true, false},
                  {SplashDlg::ID_BADGE_UPPER_LEFT, false, true},
                  {SplashDlg::ID_BADGE_UPPER_RIGHT, false, false}},
                 "loaded");
    // The badge comes first because the corner commands are disabled without it. Choosing lower
    // right must also take the check mark from upper left.
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    command(editor, SplashDlg::ID_BADGE_LOWER_RIGHT);
    expectStates(editor,
                 {{SplashDlg::ID_BADGE_DISPLAY, true, true},
                  {SplashDlg::ID_BADGE_UPPER_LEFT, true, false},
                  {SplashDlg::ID_BADGE_UPPER_RIGHT, true, false},
                  {SplashDlg::ID_BADGE_LOWER_LEFT, true, false},
                  {SplashDlg::ID_BADGE_LOWER_RIGHT, true, true},
                  {SplashDlg::ID_BADGE_CUSTOM, true, false}},
                 "badge on");
    // After the write there is nothing left to save, so the command is disabled again although the
    // picture is still open.
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    expectStates(editor, {{SplashDlg::ID_FILE_UPDATE_BIOS, false, false}}, "written");
    editor.reject();
  });
}

// What happens to the opened picture's file before Update BIOS File, and the message then.
enum class UpdateFailure { PictureRemoved, BeyondUserData, NoLongerAPicture };

class LogoUpdateFailureTest : public LogoEditorFixture,
                              public ::testing::WithParamInterface<UpdateFailure> {};

// The picture opens without trouble in all three cases and the failure comes at the update.
// Modified is cleared even though nothing was saved.
TEST_P(LogoUpdateFailureTest, ShowsTheMessageAndClearsModified) {
  const UpdateFailure failure = GetParam();
  // 640x480 in 24 bits is 900 KiB: a sound picture, more than the module's user data takes.
  const QString path = failure == UpdateFailure::BeyondUserData
                           ? picture(QStringLiteral("huge.bmp"), 640, 480, "BMP24")
                           : picture(QStringLiteral("logo.bmp"), 640, 480);
  // The answer for the picture that is too big for the module. The two other cases replace it
  // below.
  int message = IDS_IMAGE_TOO_BIG;
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    if (failure == UpdateFailure::PictureRemoved) {
      // Removed only after the editor has opened it, so the load succeeds and the update is the
      // step that misses the file.
      ASSERT_TRUE(QFile::remove(path));
      message = IDS_IMAGE_INVALID_SAVE;
    } else if (failure == UpdateFailure::NoLongerAPicture) {
      QFile file(path);
      // The file still exists but no longer holds a picture, which must give a different message
      // from a missing file.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write("these are no pixels\r\n");
      message = IDS_INVALID_IMAGE_FORMAT;
    }
    prompter.expectBox(loadString(message), MB_OK | MB_ICONERROR);
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    EXPECT_FALSE(editor.modified());
    editor.reject();
  });
}

INSTANTIATE_TEST_SUITE_P(Failures, LogoUpdateFailureTest,
                         ::testing::Values(UpdateFailure::PictureRemoved, UpdateFailure::BeyondUserData,
                                           UpdateFailure::NoLongerAPicture));

// The real logo module, except that SetImage gives the answer the test chose.
class RefusingLogoModule : public Forwarding<IFlexLogoModule> {
 public:
  RefusingLogoModule(CComPtr<IFlexLogoModule> real, HRESULT answer)
      : Forwarding(std::move(real)), answer_(answer) {}

  // Answers without calling the real module, so whatever the real one holds afterwards came from
  // other calls.
  HRESULT SetImage(BSTR, LONG, LONG) override { return answer_; }

 private:
  HRESULT answer_;
};

struct RefusalCase {
  HRESULT answer;
  int message;
};

class LogoRefusalTest : public LogoEditorFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LogoRefusalTest, EachRefusalOfThePictureHasItsMessage) {
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  CComPtr<IFlexLogoModule> real = logo;
  // Attach takes over the new object's first reference without adding one, and logo lets go of the
  // real module. The copy in `real` keeps that alive for the wrapper and for the check at the end.
  logo.Attach(new RefusingLogoModule(real, GetParam().answer));
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    prompter.expectBox(loadString(GetParam().message), MB_OK | MB_ICONERROR);
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    EXPECT_FALSE(editor.modified());
    editor.reject();
  });
  // The real module goes back before it is questioned. Its maximum is still 0, where a finished
  // update of this picture would have left 640.
  logo = real;
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocXMax), 0) << "nothing after the refusal is sent";
}

// Three answers have a message of their own, while E_FAIL and E_OUTOFMEMORY share the internal
// error.
INSTANTIATE_TEST_SUITE_P(Answers, LogoRefusalTest,
                         ::testing::Values(RefusalCase{E_UNEXPECTED, IDS_IMAGE_INVALID_SAVE},
                                           RefusalCase{QRN_E_LOGO_IMAGE_TOO_LARGE, IDS_IMAGE_TOO_BIG},
                                           RefusalCase{QRN_E_BAD_LOGO_IMAGE, IDS_INVALID_IMAGE_FORMAT},
                                           RefusalCase{E_FAIL, IDS_INTERNAL_ERROR},
                                           RefusalCase{E_OUTOFMEMORY, IDS_INTERNAL_ERROR}));

class LogoExitTest : public LogoEditorFixture, public ::testing::WithParamInterface<int> {};

// Both answers close the editor with Accepted, so the result does not tell whether the picture was
// saved. Only the module's maximum does: 640 after Yes, 0 after No.
TEST_P(LogoExitTest, AsksToSaveChangesAndWritesOnYes) {
  const int answer = GetParam();
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    prompter.expectBox(loadString(IDS_SAVE_SPLASH_CHANGES), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, answer,
                       loadString(IDS_APP_NAME));
    command(editor, SplashDlg::ID_FILE_EXIT);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
  });
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocXMax), answer == IDYES ? 640 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, LogoExitTest, ::testing::Values(IDYES, IDNO));

TEST_F(LogoEditorTest, ExitWhoseQuestionFailsShowsTheCloseErrorAndWritesNothing) {
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    // The question itself fails here instead of being answered. The editor must then show the
    // close error and still close, this time with Rejected.
    prompter.expectBoxRaising(loadString(IDS_SAVE_SPLASH_CHANGES), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
    prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE), MB_OK | MB_ICONERROR);
    command(editor, SplashDlg::ID_FILE_EXIT);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
  });
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocXMax), 0);
}

TEST_F(LogoEditorTest, EscapeClosesWithoutAskingOrWriting) {
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    // Opening a picture marks it as modified, yet Escape asks nothing: no box is queued, and the
    // module keeps its 0.
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
  });
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocXMax), 0);
}

}  // namespace
}  // namespace gui_test
