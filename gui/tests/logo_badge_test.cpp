// The badge and the preview: where the badge is drawn for each place, that the
// module gets the place drawn, and the custom position's checks.

#include <QAction>
#include <QLineEdit>

#include "LogoEditorFixture.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/logo/BadgeArt.h"
#include "gui/logo/SplashCustomDlg.h"
#include "gui/logo/SplashDlg.h"
#include "gui/logo/SplashWnd.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

class LogoBadgeTest : public LogoEditorFixture {
 protected:
  // The custom dialog gets these texts and OK; answers whether it closed.
  void expectCustom(const QString& height, const QString& width, bool* closed) {
    // The dialog opens only when the custom command runs, after this function has returned. The
    // texts are therefore captured by value, and the flag behind `closed` must live until then.
    dialogs.expectDialog(QStringLiteral("qrn::gui::SplashCustomDlg"), [=](QDialog& dialog) {
      dialog.findChild<QLineEdit*>(QString::number(SplashCustomDlg::kHeightEditId))->setText(height);
      dialog.findChild<QLineEdit*>(QString::number(SplashCustomDlg::kWidthEditId))->setText(width);
      dialog.accept();
      *closed = dialog.result() == QDialog::Accepted;
      // A refused value leaves the dialog without an Accepted result; cancelling it then hands
      // control back to the editor, which would otherwise keep waiting for an answer.
      if (!*closed) dialog.reject();
      return dialog.result();
    });
  }
};

TEST_F(LogoBadgeTest, BadgeOffSendsNoBadgeAndLeavesTheLocationAlone) {
  // The module starts with the badge on at 12, 34. If it reads off at 12, 34 after the update, the
  // editor has sent the switch but not touched the location.
  ASSERT_EQ(logo->put_BadgeLocXMax(640), S_OK);
  ASSERT_EQ(logo->put_BadgeLocYMax(480), S_OK);
  ASSERT_EQ(logo->put_BadgeLocX(12), S_OK);
  ASSERT_EQ(logo->put_BadgeLocY(34), S_OK);
  ASSERT_EQ(logo->put_DisplayBadge(VARIANT_TRUE), S_OK);
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    editor.reject();
  });
  EXPECT_FALSE(displayBadge());
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocX), 12);
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocY), 34);
}

// A picture size, the command that places the badge, and the rectangle it must cover in the
// preview, in pixels of the frame.
struct CornerCase {
  int width, height, command;
  QRect drawn;
};

class LogoCornerTest : public LogoBadgeTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(LogoCornerTest, DrawsTheBadgeThereAndSendsThePositionDrawn) {
  const CornerCase c = GetParam();
  const QString path = picture(QStringLiteral("logo.bmp"), c.width, c.height);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    command(editor, c.command);
    // The place is checked three times: in the pixels shown, in what the preview reports and,
    // after the update, in what the module received. A badge drawn in one place and sent as
    // another fails.
    EXPECT_EQ(badgeIn(grab(editor)), c.drawn);
    EXPECT_EQ(editor.preview()->GetLastBadgeArea(), c.drawn);
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    editor.reject();
  });
  EXPECT_TRUE(displayBadge());
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocX), c.drawn.x());
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocY), c.drawn.y());
}

// The badge grows with the frame: 130x124 at 640x480, 163x157 at 800x600 and 208x200 at 1024x768.
// A right or lower position is the frame less the badge, so 640 - 130 = 510 and 480 - 124 = 356,
// or 800 - 163 = 637 and 600 - 157 = 443.
INSTANTIATE_TEST_SUITE_P(
    Corners, LogoCornerTest,
    ::testing::Values(CornerCase{640, 480, SplashDlg::ID_BADGE_LOWER_RIGHT, QRect(510, 356, 130, 124)},
                      CornerCase{640, 480, SplashDlg::ID_BADGE_UPPER_LEFT, QRect(0, 0, 130, 124)},
                      CornerCase{800, 600, SplashDlg::ID_BADGE_UPPER_RIGHT, QRect(637, 0, 163, 157)},
                      CornerCase{800, 600, SplashDlg::ID_BADGE_LOWER_LEFT, QRect(0, 443, 163, 157)},
                      CornerCase{1024, 768, SplashDlg::ID_BADGE_LOWER_RIGHT, QRect(816, 568, 208, 200)}));

TEST_F(LogoBadgeTest, CustomPositionInsideTheFrameIsDrawnAndSent) {
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  // Starts at the value the test doesn't want, so a dialog that never opens fails the check.
  bool closed = false;
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    // The height comes first: 50 becomes y and 100 becomes x, as the rectangle below shows.
    expectCustom(QStringLiteral("50"), QStringLiteral("100"), &closed);
    command(editor, SplashDlg::ID_BADGE_CUSTOM);
    EXPECT_TRUE(closed);
    EXPECT_EQ(badgeIn(grab(editor)), QRect(100, 50, 130, 124));
    command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    editor.reject();
  });
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocX), 100);
  EXPECT_EQ(logoValue(&IFlexLogoModule::get_BadgeLocY), 50);
}

TEST_F(LogoBadgeTest, CustomDialogThatCannotBeCreatedSaysSoAndTheEditorGoesOn) {
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    // A result of -1 stands for a dialog that couldn't be created. The message box is expected
    // next, and both must be queued before the command that uses them.
    dialogs.expectDialog(QStringLiteral("qrn::gui::SplashCustomDlg"), [](QDialog&) { return -1; });
    prompter.expectBox(QStringLiteral("Error creating dialog"), MB_OK);
    command(editor, SplashDlg::ID_BADGE_CUSTOM);
    EXPECT_TRUE(editor.isVisible());
    // Placing the badge once more shows that the editor still takes commands after the failure,
    // not just that it is visible.
    command(editor, SplashDlg::ID_BADGE_UPPER_LEFT);
    EXPECT_EQ(badgeIn(grab(editor)), QRect(0, 0, 130, 124));
    editor.reject();
  });
}

struct CustomRangeCase {
  const char* height;
  const char* width;
  const char* message;
};

class LogoCustomRangeTest : public LogoBadgeTest, public ::testing::WithParamInterface<CustomRangeCase> {};

TEST_P(LogoCustomRangeTest, ValueOutsideTheFrameKeepsTheDialogOpenAndThePreviewUnchanged) {
  const CustomRangeCase c = GetParam();
  const QString path = picture(QStringLiteral("logo.bmp"), 640, 480);
  // True at first, so only a dialog that ran and refused its value can make it false.
  bool closed = true;
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    command(editor, SplashDlg::ID_BADGE_LOWER_RIGHT);
    // Taken with the badge already at the lower right, so that a refused value which still moved
    // or hid the badge would change the picture.
    const QImage before = grab(editor);
    prompter.expectBox(QString::fromLatin1(c.message), MB_OK | MB_ICONEXCLAMATION);
    expectCustom(QString::fromLatin1(c.height), QString::fromLatin1(c.width), &closed);
    command(editor, SplashDlg::ID_BADGE_CUSTOM);
    EXPECT_FALSE(closed);
    EXPECT_EQ(grab(editor), before);
    EXPECT_EQ(editor.preview()->GetBadgePosition(), QPoint(510, 356));
    editor.reject();
  });
}

// The limits are those of the 640x480 frame, and the message names the limit of the field at
// fault. 641 and 481 are the first values past the edge, and -1 counts as an integer out of range,
// whereas "ten" gets the message for text that is no number.
INSTANTIATE_TEST_SUITE_P(
    Values, LogoCustomRangeTest,
    ::testing::Values(CustomRangeCase{"10", "1025", "Please enter an integer between 0 and 640."},
                      CustomRangeCase{"1025", "10", "Please enter an integer between 0 and 480."},
                      CustomRangeCase{"10", "641", "Please enter an integer between 0 and 640."},
                      CustomRangeCase{"481", "10", "Please enter an integer between 0 and 480."},
                      CustomRangeCase{"-1", "10", "Please enter an integer between 0 and 480."},
                      CustomRangeCase{"ten", "10", "Please enter an integer."}));

TEST_F(LogoBadgeTest, SecondPictureMovesALowerRightBadgeToTheNewFramesCorner) {
  const QString small = picture(QStringLiteral("small.bmp"), 640, 480);
  const QString large = picture(QStringLiteral("large.bmp"), 1024, 768);
  runEditor([&](SplashDlg& editor) {
    open(editor, small);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    command(editor, SplashDlg::ID_BADGE_LOWER_RIGHT);
    // No badge command follows the second picture, so the editor has to work the corner out again
    // by itself, with the larger badge: 1024 - 208 = 816 and 768 - 200 = 568.
    open(editor, large);
    EXPECT_EQ(badgeIn(grab(editor)), QRect(816, 568, 208, 200));
    editor.reject();
  });
}

TEST_F(LogoBadgeTest, OffAndOnAgainRedrawsAtTheSamePlace) {
  const QString path = picture(QStringLiteral("logo.bmp"), 800, 600);
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    command(editor, SplashDlg::ID_BADGE_LOWER_LEFT);
    const QRect first = badgeIn(grab(editor));
    // The same command switches the badge off and on again, and the chosen corner has to survive
    // the time in which nothing is drawn.
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    EXPECT_TRUE(badgeIn(grab(editor)).isNull());
    command(editor, SplashDlg::ID_BADGE_DISPLAY);
    EXPECT_EQ(badgeIn(grab(editor)), first);
    EXPECT_EQ(first, QRect(0, 443, 163, 157));
    editor.reject();
  });
}

TEST_F(LogoBadgeTest, PictureSmallerThanItsFrameShowsItsLastRowAndColumn) {
  // A 600x400 picture whose last column is red and last row blue, centred in 640x480.
  QImage image(600, 400, QImage::Format_Indexed8);
  // Index 0 is the ground, 1 red and 2 blue. The row is written after the column, so the shared
  // corner pixel is blue; the samples below stay clear of it.
  image.setColorTable({kPictureColour.rgb(), qRgb(255, 0, 0), qRgb(0, 0, 255)});
  image.fill(0);
  for (int y = 0; y < 400; ++y) image.setPixel(599, y, 1);
  for (int x = 0; x < 600; ++x) image.setPixel(x, 399, 2);
  const QString path = pictureFolder + "/small.bmp";
  ASSERT_TRUE(image.save(path, "BMP"));
  runEditor([&](SplashDlg& editor) {
    open(editor, path);
    const QImage shown = grab(editor);
    EXPECT_EQ(shown.size(), QSize(640, 480));
    // Centring leaves (640 - 600) / 2 = 20 columns and (480 - 400) / 2 = 40 rows, so the picture's
    // pixel 0, 0 is shown at 20, 40. Its last column lands at 619 and its last row at 439, which a
    // picture drawn one pixel short would lose.
    EXPECT_EQ(shown.pixel(20, 40), kPictureColour.rgb());
    EXPECT_EQ(shown.pixel(20 + 599, 40 + 100), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(20 + 100, 40 + 399), qRgb(0, 0, 255));
    editor.reject();
  });
}

TEST(LogoBadgeArt, EachBadgeIsASixteenColourBitmapOfItsSize) {
  for (const auto& [id, size] :
       {std::pair{IDB_BADGE_LARGE, QSize(208, 200)}, std::pair{IDB_BADGE_SMALL, QSize(130, 124)},
        std::pair{IDB_BADGE_MEDIUM, QSize(163, 157)}}) {
    const auto file = badgeBitmapFile(id);
    // A bitmap's two headers take 14 + 40 = 54 bytes. The check must come first, since the next
    // line reads bytes 28 and 29, the low and high half of the colour depth; 4 bits make sixteen
    // colours.
    ASSERT_GT(file.size(), 54u) << id;
    EXPECT_EQ(file[28] | file[29] << 8, 4) << id;  // bits per pixel
    SplashWnd preview;
    // Size classes don't follow the size: 0 is the large badge, 1 the small and 2 the medium one.
    preview.SetSizeClass(id == IDB_BADGE_LARGE ? 0 : id == IDB_BADGE_SMALL ? 1 : 2);
    EXPECT_EQ(preview.badgeImage().size(), size) << id;
  }
  // An id without a badge gives an empty file, not an error.
  EXPECT_TRUE(badgeBitmapFile(214).empty());
}

}  // namespace
}  // namespace gui_test
