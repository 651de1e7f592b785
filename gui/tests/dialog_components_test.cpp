/*
 * Tests the dialog that changes the components of an open workspace, and the menu command that
 * opens it. A workspace is first made from a chosen release and component mask. One group of tests
 * then shows the dialog directly and reads its check boxes, while another triggers the command,
 * lets a script work the dialog, and compares the workspace's mask and the branches of the tree
 * afterwards. The boxes depend on both inputs: the release affects which are shown, the mask which
 * are checked.
 */
#include <QCheckBox>
#include <QPushButton>
#include <memory>

#include "AppHarness.h"
#include "WorkspaceProbe.h"
#include "gui/dialogs/ComponentBoxes.h"
#include "gui/dialogs/UpdateWorkspaceDlg.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/tree/BaseWrapper.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Dialog = UpdateWorkspaceDlg;

class ComponentsTest : public AppFixture {
 protected:
  // The release and mask are handed over before fileNew, which makes the workspace from them.
  void openWorkspace(Release kind, LONG mask) {
    ASSERT_TRUE(start());
    newFrom(release(kind), mask);
    ASSERT_TRUE(app->fileNew());
  }
  // Controls carry their numeric id as object name, so an id is turned into decimal text for the
  // search. Being static, this can be called from dialog scripts that capture no fixture. An id
  // without a check box gives null.
  static QCheckBox* box(QDialog& dialog, int id) { return dialog.findChild<QCheckBox*>(QString::number(id)); }
};

struct BoxState {
  bool shown, checked;
  bool operator==(const BoxState&) const = default;
};
// GoogleTest finds this by argument type and uses it in failure messages; without it the struct
// would be printed as raw bytes. It must stay in the namespace of BoxState to be found.
void PrintTo(const BoxState& state, std::ostream* out) {
  *out << (state.shown ? "shown" : "hidden") << ", " << (state.checked ? "checked" : "unchecked");
}

struct ShownCase {
  const char* name;
  Release release;
  LONG mask;
  BoxState setup, smbios, fanControl, modules;
};

class ComponentsShownTest : public ComponentsTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ComponentsShownTest, TheBoxesFollowTheWorkspaceAndItsRelease) {
  const ShownCase& c = GetParam();
  openWorkspace(c.release, c.mask);
  Dialog dialog(*app);
  // Shown without a modal loop, so the test goes on and reads the boxes while the dialog is open.
  dialog.show();
  const auto state = [&dialog](int id) {
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false when
    // a parent is not on screen.
    return BoxState{!box(dialog, id)->isHidden(), box(dialog, id)->isChecked()};
  };
  EXPECT_EQ(state(ComponentBoxes::kSetupId), c.setup);
  EXPECT_EQ(state(ComponentBoxes::kSmbiosId), c.smbios);
  EXPECT_EQ(state(ComponentBoxes::kFanControlId), c.fanControl);
  EXPECT_EQ(state(ComponentBoxes::kModulesId), c.modules);
  // These two boxes stay hidden in every case here, including the one whose mask holds all offered
  // components.
  EXPECT_TRUE(box(dialog, ComponentBoxes::kBomId)->isHidden());
  EXPECT_TRUE(box(dialog, ComponentBoxes::kSplashId)->isHidden());
}

// The first case shows a box that is offered but unchecked: the release allows fan control, the
// mask lacks it. Its modules box is hidden because a plain release has none. In the third case the
// release has modules but the mask does not, so that box is shown without a check mark.
INSTANTIATE_TEST_SUITE_P(Workspaces, ComponentsShownTest,
                         ::testing::Values(ShownCase{"PlainSetupAndSmbios",
                                                     Release::Plain,
                                                     SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS,
                                                     {true, true},
                                                     {true, true},
                                                     {true, false},
                                                     {false, false}},
                                           ShownCase{"ModulesEverything",
                                                     Release::ModulesWithLogo,
                                                     SUB_SYS_MASK_OFFERED,
                                                     {true, true},
                                                     {true, true},
                                                     {true, true},
                                                     {true, true}},
                                           ShownCase{"ModulesReleaseWithoutTheModulesComponent",
                                                     Release::ModulesWithLogo,
                                                     SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL,
                                                     {true, true},
                                                     {true, false},
                                                     {true, true},
                                                     {true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts from `mask`, flips one box and gives the mask and branches expected after OK. The
// branches are compared as a list, so their order in the tree counts too.
struct ChangeCase {
  const char* name;
  Release release;
  LONG mask;
  int toggledBox;
  LONG maskAfter;
  std::vector<int> branchesAfter;
};

class ComponentsChangeTest : public ComponentsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ComponentsChangeTest, OkHandsTheMaskToTheServerAndRebuildsTheTree) {
  const ChangeCase& c = GetParam();
  openWorkspace(c.release, c.mask);
  const int toggled = c.toggledBox;
  // Scripted before the trigger, because the command runs the dialog and returns after it has
  // closed. The name is the class name with its namespaces, as Qt's meta object reports it.
  dialogs.expectDialog(QStringLiteral("qrn::gui::UpdateWorkspaceDlg"), [toggled](QDialog& dialog) {
    QCheckBox* check = box(dialog, toggled);
    // Flipping the current state serves both directions: a component in the mask is removed, one
    // not in it is added.
    check->setChecked(!check->isChecked());
    // The OK button is named by its id, 1. Clicking it takes the same path as a user's press.
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    return dialog.result();
  });
  app->mainWindow()->action(ID_TOOLS_COMPONENTS)->trigger();
  // Without this a command that opened no dialog would show up merely as an unchanged mask.
  dialogs.verifyAllRun();
  EXPECT_EQ(workspaceMask(*app), c.maskAfter);
  EXPECT_EQ(treeBranches(*app), c.branchesAfter);
}

// The cases remove and add on both kinds of release. Taking setup out of the offered components
// clears its one bit, and the smbios, fan control and modules branches remain. Fan control can be
// added to a workspace on a plain release, and then gets its own branch.
INSTANTIATE_TEST_SUITE_P(Changes, ComponentsChangeTest,
                         ::testing::Values(ChangeCase{"UncheckingSmbiosRemovesItsItem",
                                                      Release::Plain,
                                                      SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS,
                                                      ComponentBoxes::kSmbiosId,
                                                      SUB_SYS_MASK_CMOS,
                                                      {WRAPPER_CMOS_MENU_ITEM}},
                                           ChangeCase{"CheckingFlexModulesAddsThem",
                                                      Release::ModulesWithLogo,
                                                      SUB_SYS_MASK_CMOS,
                                                      ComponentBoxes::kModulesId,
                                                      SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX,
                                                      {WRAPPER_CMOS_MENU_ITEM, WRAPPER_FLEX_MENU_ITEM}},
                                           ChangeCase{
                                               "AddingFanControlToAReleaseWithoutItGivesAFanControlBranch",
                                               Release::Plain,
                                               SUB_SYS_MASK_CMOS,
                                               ComponentBoxes::kFanControlId,
                                               SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL,
                                               {WRAPPER_CMOS_MENU_ITEM, WRAPPER_THERM_MENU_ITEM}},
                                           ChangeCase{"UncheckingSetupLeavesTheOthers",
                                                      Release::ModulesWithLogo,
                                                      SUB_SYS_MASK_OFFERED,
                                                      ComponentBoxes::kSetupId,
                                                      SUB_SYS_MASK_OFFERED & ~SUB_SYS_MASK_CMOS,
                                                      {WRAPPER_SMBIOS_MENU_ITEM, WRAPPER_THERM_MENU_ITEM,
                                                       WRAPPER_FLEX_MENU_ITEM}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box is unchecked before the dialog is cancelled, so a dialog that applied changes at once,
// instead of on OK, would fail here.
TEST_F(ComponentsTest, CancelChangesNothing) {
  openWorkspace(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  dialogs.expectDialog(QStringLiteral("qrn::gui::UpdateWorkspaceDlg"), [](QDialog& dialog) {
    box(dialog, ComponentBoxes::kSmbiosId)->setChecked(false);
    // The Cancel button is named by its id, 2.
    dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
    return dialog.result();
  });
  app->mainWindow()->action(ID_TOOLS_COMPONENTS)->trigger();
  EXPECT_EQ(workspaceMask(*app), SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  EXPECT_EQ(treeBranches(*app), (std::vector<int>{WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM}));
}

TEST_F(ComponentsTest, TheCommandGoesWithTheWorkspace) {
  openWorkspace(Release::Plain, SUB_SYS_MASK_CMOS);
  EXPECT_TRUE(app->mainWindow()->action(ID_TOOLS_COMPONENTS)->isEnabled());
  EXPECT_TRUE(app->mainWindow()->action(ID_TOOLS_UPDATE_RELEASE)->isEnabled());
  // Clears the modified flag so that the close is tried on a document with nothing to save.
  app->document()->setModified(false);
  ASSERT_TRUE(app->closeAllWorkspaces());
  EXPECT_FALSE(app->mainWindow()->action(ID_TOOLS_COMPONENTS)->isEnabled());
  EXPECT_FALSE(app->mainWindow()->action(ID_TOOLS_UPDATE_RELEASE)->isEnabled());
  // The options command does not depend on a workspace. This also shows that closing did not
  // simply disable the whole menu.
  EXPECT_TRUE(app->mainWindow()->action(ID_TOOLS_OPTIONS)->isEnabled());
}

}  // namespace
}  // namespace gui_test
