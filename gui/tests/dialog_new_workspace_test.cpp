/*
 * Tests the dialog that makes a new workspace: choosing a release file, offering the components
 * that release supports, and turning the checked boxes into a mask. Most tests show the dialog
 * without a modal loop and drive it directly, with the file dialog and message boxes answered by
 * the scripted prompter. One test also goes through the application's fileNew, to see what the
 * server does with the resulting mask. A release must be browsed for before the boxes or OK can be
 * used.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "AppHarness.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/ComponentBoxes.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/frame/MainWindow.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Dialog = NewWorkspaceDialog;

class NewWorkspaceTest : public AppFixture {
 protected:
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The fixture owns
  // the dialog, and the helpers below look inside it, so open must come before them.
  Dialog& open() {
    EXPECT_TRUE(start());
    dialog = std::make_unique<Dialog>(*app);
    dialog->show();
    return *dialog;
  }
  QCheckBox* box(int id) const { return dialog->findChild<QCheckBox*>(QString::number(id)); }
  QPushButton* ok() const { return dialog->findChild<QPushButton*>(QStringLiteral("1")); }
  // `box` is the message the choice brings up, if any.
  void browse(const QString& path, const QString& box = {}) {
    // Both answers are scripted before the click, which handles the whole choice, message
    // included, before it returns.
    prompter.expectOpenFile(path);
    if (!box.isEmpty()) prompter.expectBox(box, MB_ICONERROR);
    dialog->findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
  }
  // Shown, checked, enabled for each offered box.
  struct BoxState {
    bool shown, checked, enabled;
    bool operator==(const BoxState&) const = default;
  };
  BoxState state(int id) const { return {!box(id)->isHidden(), box(id)->isChecked(), box(id)->isEnabled()}; }

  std::unique_ptr<Dialog> dialog;
};

TEST_F(NewWorkspaceTest, BeforeBrowseOnlyCancelAndBrowseWork) {
  open();
  EXPECT_FALSE(ok()->isEnabled());
  EXPECT_FALSE(dialog->findChild<QLineEdit*>(QString::number(Dialog::kFileEditId))->isEnabled());
  // Before a release is known the four boxes are visible but unchecked and disabled; browsing then
  // checks, enables or hides them.
  for (int id : {ComponentBoxes::kSetupId, ComponentBoxes::kSmbiosId, ComponentBoxes::kFanControlId,
                 ComponentBoxes::kModulesId})
    EXPECT_EQ(state(id), (BoxState{true, false, false})) << id;
  EXPECT_TRUE(box(ComponentBoxes::kBomId)->isHidden());
  EXPECT_TRUE(box(ComponentBoxes::kSplashId)->isHidden());
}

struct BrowseCase {
  Release release;
  bool fanControl;
  bool modules;
};

class BrowseTest : public NewWorkspaceTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseTest, OffersWhatTheReleaseSupports) {
  open();
  browse(release(GetParam().release));
  EXPECT_TRUE(ok()->isEnabled());
  EXPECT_EQ(state(ComponentBoxes::kSetupId), (BoxState{true, true, true}));
  EXPECT_EQ(state(ComponentBoxes::kSmbiosId), (BoxState{true, true, true}));
  EXPECT_EQ(!box(ComponentBoxes::kFanControlId)->isHidden(), GetParam().fanControl);
  EXPECT_EQ(!box(ComponentBoxes::kModulesId)->isHidden(), GetParam().modules);
  EXPECT_TRUE(box(ComponentBoxes::kBomId)->isHidden());
  EXPECT_TRUE(box(ComponentBoxes::kSplashId)->isHidden());
}

// Plain and FanControl releases offer the same boxes here. The release without fan control loses
// that box, and modules appear only for the release that has them.
INSTANTIATE_TEST_SUITE_P(Releases, BrowseTest,
                         ::testing::Values(BrowseCase{Release::Plain, true, false},
                                           BrowseCase{Release::WithoutFanControl, false, false},
                                           BrowseCase{Release::FanControl, true, false},
                                           BrowseCase{Release::ModulesWithLogo, true, true}),
                         [](const auto& info) { return paramNameOf(info.param.release); });

TEST_F(NewWorkspaceTest, AFolderDisablesOkAndIsRefused) {
  open();
  browse(release(Release::Plain));
  auto* file = dialog->findChild<QLineEdit*>(QString::number(Dialog::kFileEditId));
  // The path exists but is a folder, so a check for mere existence would let it through.
  file->setText(qstr(folder()));
  EXPECT_FALSE(dialog->validatePath());
  EXPECT_FALSE(ok()->isEnabled());
  prompter.expectBox(loadString(IDS_FILE_NOT_VALID), MB_ICONEXCLAMATION);
  // Calls accept directly, since the disabled OK button could not be clicked.
  dialog->accept();
  // Rejected is also the result of a dialog that has not been closed, so the visibility check
  // below is what proves it stayed open.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NewWorkspaceTest, AnUncheckedSmbiosBoxDropsItsBit) {
  open();
  const QString map = release(Release::Plain);
  browse(map);
  box(ComponentBoxes::kSmbiosId)->setChecked(false);
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->releaseFile(), map);
  // Both bits are tested: the unchecked component must be gone while the setup bit, whose box was
  // left alone, stays.
  EXPECT_EQ(dialog->mask() & SUB_SYS_MASK_SMBIOS, 0);
  EXPECT_NE(dialog->mask() & SUB_SYS_MASK_CMOS, 0);
}

TEST_F(NewWorkspaceTest, AHiddenModulesBoxKeepsItsCheckMarkAndTheServerRefusesTheMask) {
  open();
  // The two releases get different names so that both files exist side by side. The first browse
  // checks the modules box; the second hides it but leaves the mark.
  browse(release(Release::ModulesWithLogo, "modules"));
  browse(release(Release::Plain, "plain"));
  EXPECT_TRUE(box(ComponentBoxes::kModulesId)->isHidden());
  EXPECT_TRUE(box(ComponentBoxes::kModulesId)->isChecked());
  dialog->accept();
  // The mask follows the check mark and not the visibility, so the hidden box still adds its bit.
  EXPECT_NE(dialog->mask() & SUB_SYS_MASK_FLEX, 0);

  // Repeats the same two choices through fileNew. The answers are used in order, one for each
  // Browse click in the script below.
  prompter.expectOpenFile(release(Release::ModulesWithLogo, "modules"));
  prompter.expectOpenFile(release(Release::Plain, "plain"));
  dialogs.expectDialog(QStringLiteral("qrn::gui::NewWorkspaceDialog"), [](QDialog& shown) {
    shown.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
    shown.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
    shown.accept();
    return shown.result();
  });
  // The dialog itself accepts; the refusal comes afterwards, as an error box, a false result and
  // no document.
  prompter.expectBox(loadString(IDS_OPEN_FAILED), MB_ICONERROR);
  EXPECT_FALSE(app->fileNew());
  EXPECT_EQ(app->document(), nullptr);
}

class UnusableReleaseTest : public NewWorkspaceTest, public ::testing::WithParamInterface<Release> {};

// A damaged image is no release without modules: it cannot be used, as one without its image.
TEST_P(UnusableReleaseTest, Shows225AndClosesTheProgram) {
  open();
  browse(release(GetParam()), loadString(IDS_NO_FLEX_INFORMATION));
  // The message does not disable OK; the program is closed instead, as the last check shows.
  EXPECT_TRUE(ok()->isEnabled());
  // The dialog is removed first and settle called after it, before the main window is checked. The
  // window is not closed by the test itself, so its disappearance is the result of the browse.
  dialog.reset();
  settle();
  EXPECT_FALSE(app->mainWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Releases, UnusableReleaseTest,
                         ::testing::Values(Release::NoBio, Release::ModulesDamagedImage),
                         [](const auto& info) { return paramNameOf(info.param); });

}  // namespace
}  // namespace gui_test
