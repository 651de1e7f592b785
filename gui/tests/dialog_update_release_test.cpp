/*
 * Drives the command that moves an open workspace to another release, and checks what the user is
 * asked and what state is left. A test opens a workspace, queues the answers for the file dialog
 * and the message boxes, then triggers the menu command; the answers must be queued first because
 * the dialog runs inside that trigger. The outcome is read from the map file, the tree's branches,
 * the selection and the document's modified flag. The selection serves as a marker: it is moved to
 * the last branch beforehand, and a rebuilt tree has My System selected again.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "AppHarness.h"
#include "ErrorCloseTest.h"
#include "LogoAnswerServer.h"
#include "WorkspaceProbe.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/dialogs/UpdateBiosFileDlg.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/tree/BaseWrapper.h"
#include "platform/ComVariant.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Dialog = UpdateBiosFileDlg;

// Leaves out the thermal component, so the update has no fan control values to ask about and the
// tree shows three branches instead of four.
constexpr LONG kNoFanControl = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX;
// Compared as a whole vector, so the order of the branches counts as well as their presence.
const std::vector<int> kEverythingBranches = {WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM,
                                              WRAPPER_THERM_MENU_ITEM, WRAPPER_FLEX_MENU_ITEM};

// The report of the modules the second release lacks.
QString missingModulesReport() {
  // The module's name stands on a line of its own, after a tab and with a closing newline; the
  // expected box text has to match this layout.
  return loadString(IDS_MODULES_NOT_SUPPORTED) + QStringLiteral("\n") + QStringLiteral("\tFrancais\n");
}

// Holds the state from before the update, so that a test can tell a finished move from a refused
// one.
class UpdateTest : public AppFixture {
 protected:
  // A workspace of the board's first release with the given components.
  void openWorkspace(LONG mask) {
    // The ASSERT macros return from the enclosing function without a value, which is why this
    // helper and the others that use them are void.
    ASSERT_TRUE(start());
    newFrom(release(Release::ModulesWithLogo, "first"), mask);
    ASSERT_TRUE(app->fileNew());
    // Saved, so that a change of the document's flag shows.
    ASSERT_TRUE(app->document()->onSaveDocument(qstr(folder() / "old.qrw")));
    ASSERT_FALSE(app->document()->isModified());
    // Taken before any update, as the value that a refused or cancelled one must leave in place.
    oldMapFile = workspaceMapFile(*app);
    // Moves the selection away from My System; without this step a rebuilt tree could not be told
    // from an untouched one.
    selectLastBranch(*app);
    // Selecting a branch must not mark the document as changed, or the later checks of the flag
    // would prove nothing about the update.
    ASSERT_FALSE(app->document()->isModified());
  }
  struct Box {
    QString text;
    unsigned style;
    // A box with just an OK button can leave this out, as in {missingModulesReport(), MB_OK}.
    int answer = IDOK;
  };
  // Runs Tools > Update Workspace: Browse answers `newFile`, then Update is pressed; the boxes come in order.
  void update(const QString& newFile, const std::vector<Box>& boxes = {}) {
    prompter.expectOpenFile(newFile);
    for (const Box& box : boxes) prompter.expectBox(box.text, box.style, box.answer);
    // Queued now and run once the command below opens its dialog. Browse has to be clicked before
    // Update, since Update is disabled until a file is chosen.
    dialogs.expectDialog(QStringLiteral("qrn::gui::UpdateBiosFileDlg"), [this](QDialog& dialog) {
      dialog.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
      dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
      // Read straight after the click: a dialog that Update has ended is hidden by now, while one
      // that refused or was cancelled is still visible.
      stayedOpen = dialog.isVisible();
      return dialog.result();
    });
    app->mainWindow()->action(ID_TOOLS_UPDATE_RELEASE)->trigger();
    // Catches a dialog or a question that was queued but did not come up, so a box that is missing
    // fails the test too.
    dialogs.verifyAllRun();
    prompter.verifyAllAsked();
  }
  // Fits workspaces opened with SUB_SYS_MASK_OFFERED, as it expects all four branches. It relies
  // on openWorkspace having saved the document and moved the selection.
  void expectUnchanged() {
    EXPECT_EQ(workspaceMapFile(*app), oldMapFile);
    EXPECT_EQ(treeBranches(*app), kEverythingBranches);
    EXPECT_FALSE(mySystemSelected(*app)) << "the tree was built again";
    EXPECT_FALSE(app->document()->isModified());
  }

  // Set by openWorkspace; a test that builds its workspace by hand leaves it empty.
  QString oldMapFile;
  bool stayedOpen = false;
};

// Builds the dialog directly instead of through the command, so that its controls can be examined
// between the clicks.
TEST_F(UpdateTest, UpdateIsDisabledUntilAFileIsChosen) {
  openWorkspace(SUB_SYS_MASK_OFFERED);
  Dialog dialog(*app);
  dialog.show();
  auto* oldFile = dialog.findChild<QLineEdit*>(QString::number(Dialog::kOldFileId));
  auto* newFile = dialog.findChild<QLineEdit*>(QString::number(Dialog::kNewFileId));
  auto* updateButton = dialog.findChild<QPushButton*>(QStringLiteral("1"));
  EXPECT_EQ(oldFile->text(), oldMapFile);
  EXPECT_FALSE(oldFile->isEnabled());
  EXPECT_FALSE(newFile->isEnabled());
  EXPECT_TRUE(newFile->isReadOnly());
  EXPECT_FALSE(updateButton->isEnabled());

  const QString second = release(Release::SecondRelease, "second");
  // Set before Browse is clicked, because the file dialog is expected to start in this folder.
  app->settings().biosDefaultDir = qstr(folder());
  prompter.expectOpenFile(second);
  dialog.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
  EXPECT_EQ(prompter.asked().back().initialFolder, qstr(folder()));
  EXPECT_EQ(newFile->text(), second);
  EXPECT_TRUE(newFile->isEnabled());
  EXPECT_TRUE(updateButton->isEnabled());
  // A cancelled file dialog keeps the choice.
  prompter.expectOpenFile(QString());
  dialog.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
  EXPECT_EQ(newFile->text(), second);
}

// The file still exists when Browse returns it and is gone when Update is pressed, so the check
// has to happen at the press. Unlike the errors of a release, this one keeps the dialog open, puts
// the focus on the file field and disables Update again.
TEST_F(UpdateTest, AChosenFileThatVanishedShows186AndKeepsTheDialogOpen) {
  openWorkspace(SUB_SYS_MASK_OFFERED);
  Dialog dialog(*app);
  dialog.show();
  const QString second = release(Release::SecondRelease, "second");
  prompter.expectOpenFile(second);
  dialog.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
  ASSERT_TRUE(QFile::remove(second));
  prompter.expectBox(loadString(IDS_FILE_NOT_VALID), MB_ICONEXCLAMATION);
  dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>(QString::number(Dialog::kNewFileId)));
  EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("1"))->isEnabled());
  expectUnchanged();
}

// 237 answered Yes keeps the values carried over; No restores the new release's defaults.
class UpdateFanControlTest : public UpdateTest, public ::testing::WithParamInterface<int> {};

// The parameter answers the second box. The module report comes first whatever the answer is.
TEST_P(UpdateFanControlTest, MovesToTheSecondReleaseReportingTheModuleLeftBehind) {
  const int answer = GetParam();
  openWorkspace(SUB_SYS_MASK_OFFERED);
  CComPtr<IThermSetting> setting = firstNumericThermSetting(*app);
  ASSERT_NE(setting, nullptr);
  const LONG defaultValue = thermValue(setting);
  CComVariant minimum;
  CComVariant maximum;
  ASSERT_TRUE(SUCCEEDED(setting->get_ValueMin(&minimum)));
  ASSERT_TRUE(SUCCEEDED(setting->get_ValueMax(&maximum)));
  // Picks a value that differs from the default as long as the range has two ends: with a range of
  // 0 to 100, a default of 50 gives 100 and a default of 100 gives 0.
  const LONG other = defaultValue != asLong(maximum) ? asLong(maximum) : asLong(minimum);
  ASSERT_TRUE(SUCCEEDED(setting->put_Value(CComVariant(other))));
  // Read back from the setting instead of reusing the number written, so the comparison after the
  // update uses what the setting really held.
  const LONG changedValue = thermValue(setting);
  ASSERT_NE(changedValue, defaultValue);
  // Drops the test's reference to a setting of the old release before the workspace moves on.
  setting.Release();
  // Any text other than two blanks will do; it lets the check below see that the update reset the
  // pane.
  app->mainWindow()->setStatusPaneText(QStringLiteral("Boot Logo"));

  const QString second = release(Release::SecondRelease, "second");
  update(second, {{missingModulesReport(), MB_OK},
                  {loadString(IDS_APPLY_THERMAL), MB_YESNO | MB_ICONQUESTION, answer}});

  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(workspaceMapFile(*app), second);
  EXPECT_EQ(workspaceMask(*app), SUB_SYS_MASK_OFFERED);
  EXPECT_EQ(treeBranches(*app), kEverythingBranches);
  EXPECT_TRUE(mySystemSelected(*app)) << "the tree was built again";
  EXPECT_EQ(app->mainWindow()->statusPane()->text(), QStringLiteral("  "));
  // The setting is fetched again from the updated workspace. For No, the expected default is the
  // one read from the first release, so both releases must give their first numeric setting the
  // same default.
  EXPECT_EQ(thermValue(firstNumericThermSetting(*app)), answer == IDYES ? changedValue : defaultValue);
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateFanControlTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

// The single queued box is the module report. The mask must come through the move unchanged, with
// no thermal branch added.
TEST_F(UpdateTest, AWorkspaceWithoutFanControlAsksNeitherFanControlQuestion) {
  openWorkspace(kNoFanControl);
  const QString second = release(Release::SecondRelease, "second");
  update(second, {{missingModulesReport(), MB_OK}});
  EXPECT_EQ(workspaceMapFile(*app), second);
  EXPECT_EQ(workspaceMask(*app), kNoFanControl);
  EXPECT_EQ(treeBranches(*app),
            (std::vector<int>{WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM, WRAPPER_FLEX_MENU_ITEM}));
  EXPECT_TRUE(mySystemSelected(*app));
}

// Sets up its own workspace, because openWorkspace starts from a release with modules. The empty
// list of boxes means that the move asks and reports nothing.
TEST_F(UpdateTest, AWorkspaceWithoutModulesMovesWithoutAModuleReport) {
  ASSERT_TRUE(start());
  newFrom(release(Release::Plain, "plain"), SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  ASSERT_TRUE(app->fileNew());
  selectLastBranch(*app);
  const QString second = release(Release::SecondRelease, "second");
  update(second);
  EXPECT_EQ(workspaceMapFile(*app), second);
  EXPECT_TRUE(mySystemSelected(*app));
  EXPECT_EQ(treeBranches(*app), (std::vector<int>{WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM}));
}

// Pairs a release that is refused with the string id of the one box it must show.
struct ErrorCase {
  const char* name;
  Release release;
  int message;
};

class UpdateErrorTest : public UpdateTest, public ::testing::WithParamInterface<ErrorCase> {};

// No module report is queued, so the refusal must come before any module has moved. That is why
// the document is still unmodified here, unlike after the later failures below.
TEST_P(UpdateErrorTest, TheErrorsMessageEndsTheDialogAndLeavesTheWorkspaceAsItWas) {
  openWorkspace(SUB_SYS_MASK_OFFERED);
  update(release(GetParam().release, "new"), {{loadString(GetParam().message), MB_ICONERROR}});
  EXPECT_FALSE(stayedOpen);
  expectUnchanged();
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

// Map revisions 0 and 3 have messages of their own, while an incomplete map and a missing bio
// share the general one.
INSTANTIATE_TEST_SUITE_P(
    NewReleases, UpdateErrorTest,
    ::testing::Values(ErrorCase{"IncompleteMap", Release::IncompleteMap, IDS_CHANGE_BIOS_FAILED},
                      ErrorCase{"MapRevision0", Release::MapRevision0, IDS_UPDATE_USE_OTHER_TOOL},
                      ErrorCase{"MapRevision3", Release::MapRevision3, IDS_UPDATE_RELEASE_NEWER},
                      ErrorCase{"NoBio", Release::NoBio, IDS_CHANGE_BIOS_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

// The module report comes before the error, so part of the move has already happened. The document
// is therefore marked as modified and the tree rebuilt, even though the update failed.
TEST_F(UpdateTest, FormsThatCannotBeLoadedFailAfterTheModulesMovedAndTheTreeShowsIt) {
  openWorkspace(SUB_SYS_MASK_OFFERED);
  const QString broken = release(Release::UnloadableForms, "broken");
  update(broken, {{missingModulesReport(), MB_OK}, {loadString(IDS_CHANGE_BIOS_FAILED), MB_ICONERROR}});
  EXPECT_FALSE(stayedOpen);
  EXPECT_TRUE(app->document()->isModified());
  EXPECT_EQ(treeBranches(*app), kEverythingBranches);
  EXPECT_TRUE(mySystemSelected(*app)) << "the tree was built again";
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

// Fails as late as the unloadable forms do, but the box is formatted with the path of the release.
TEST_F(UpdateTest, AReleaseWithTooManySetupChoicesIsNamedAfterTheModulesMoved) {
  openWorkspace(SUB_SYS_MASK_OFFERED);
  const QString tooMany = release(Release::TooManyChoices, "toomany");
  update(tooMany, {{missingModulesReport(), MB_OK},
                   {formatText(loadString(IDS_TOO_MANY_CHOICES), {tooMany}), MB_ICONERROR}});
  EXPECT_FALSE(stayedOpen);
  EXPECT_TRUE(app->document()->isModified());
  EXPECT_EQ(treeBranches(*app), kEverythingBranches);
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

// The logo question, through a server whose query answer the test chooses.
struct LogoCase {
  const char* name;
  // What the decorated server returns to the query that precedes the transfer.
  HRESULT answeredFlags;
  const char16_t* logoName;
  int box;  // 0: no question
  unsigned style;
  // Also decides what the test expects: IDCANCEL means no transfer, and the 0 of the cases without
  // a question counts as not cancelled.
  int answer;
  std::vector<HRESULT> calls;  // the flags of each UpdateFlexWorkspace call
};

class UpdateLogoTest : public UpdateTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(UpdateLogoTest, TheAnswerPicksTheTransferFlags) {
  const LogoCase& c = GetParam();
  CComPtr<IServer> real;
  ASSERT_TRUE(SUCCEEDED(real.CoCreateInstance(CLSID_Server)));
  auto* decorator = new LogoAnswerServer(real, c.answeredFlags, QString::fromUtf16(c.logoName));
  // Must be in place before openWorkspace, which starts the application.
  const ServerClassOverride serverClass(decorator);
  // Without fan control there is no thermal question, so the logo box and the module report are
  // the only ones to queue.
  openWorkspace(kNoFanControl);
  const QString second = release(Release::SecondRelease, "second");
  std::vector<Box> boxes;
  // This text takes the logo's name as an argument; the other one is used as loaded.
  if (c.box == IDS_CARRY_SPLASH)
    boxes.push_back(
        {formatText(loadString(IDS_CARRY_SPLASH), {QString::fromUtf16(c.logoName)}), c.style, c.answer});
  else if (c.box != 0)
    boxes.push_back({loadString(c.box), c.style, c.answer});
  // Cancel comes before the modules are moved, so there is no report, the dialog stays open and
  // the old map file remains.
  const bool cancelled = c.answer == IDCANCEL;
  if (!cancelled) boxes.push_back({missingModulesReport(), MB_OK});
  update(second, boxes);
  EXPECT_EQ(decorator->updateFlexCalls(), c.calls);
  EXPECT_EQ(stayedOpen, cancelled);
  EXPECT_EQ(workspaceMapFile(*app), cancelled ? oldMapFile : second);
  finish();
  // Matches the new above, and has to come after the recorded calls have been read.
  decorator->Release();
}

// Yes gives {query, 0x11} and the other transfers give {query, 0x10}, so carrying the logo shows
// in the lowest bit alone. Cancel stops after the query.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateLogoTest,
    ::testing::Values(LogoCase{"BothHaveALogoYesCarriesIt",
                               QRN_S_LOGO_BOTH,
                               u"splash.bmp",
                               IDS_CARRY_SPLASH,
                               MB_YESNOCANCEL | MB_ICONQUESTION,
                               IDYES,
                               {QRN_UPDATE_QUERY, 0x11}},
                      LogoCase{"BothHaveALogoNoLeavesIt",
                               QRN_S_LOGO_BOTH,
                               u"splash.bmp",
                               IDS_CARRY_SPLASH,
                               MB_YESNOCANCEL | MB_ICONQUESTION,
                               IDNO,
                               {QRN_UPDATE_QUERY, 0x10}},
                      LogoCase{"BothHaveALogoCancelStopsBeforeTheTransfer",
                               QRN_S_LOGO_BOTH,
                               u"splash.bmp",
                               IDS_CARRY_SPLASH,
                               MB_YESNOCANCEL | MB_ICONQUESTION,
                               IDCANCEL,
                               {QRN_UPDATE_QUERY}},
                      LogoCase{"OnlyTheOldHasOneInformsAndGoesOnWithout",
                               QRN_S_LOGO_OLD_ONLY,
                               u"splash.bmp",
                               IDS_NO_SPLASH_MODULE,
                               MB_ICONINFORMATION,
                               IDOK,
                               {QRN_UPDATE_QUERY, 0x10}},
                      LogoCase{"NoNameAsksNothing", QRN_S_LOGO_BOTH, u"", 0, 0, 0, {QRN_UPDATE_QUERY, 0x10}},
                      LogoCase{"OnlyTheNewHasOneAsksNothing",
                               QRN_S_LOGO_NEW_ONLY,
                               u"splash.bmp",
                               0,
                               0,
                               0,
                               {QRN_UPDATE_QUERY, 0x10}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure that is no COM error (here the module report's box itself) takes the other-exception path.
class UpdateErrorCloseTest : public ErrorCloseTest<UpdateTest> {};

// Queues its steps itself instead of calling update, because the module report has to raise an
// exception here. The error message must come before the question about saving, and the dialog
// must already be hidden when the click on Update returns.
TEST_P(UpdateErrorCloseTest, AnotherExceptionShows181ThenAsksToSaveTheChange) {
  openChanged(Release::ModulesWithLogo, kNoFanControl);
  prompter.expectOpenFile(release(Release::SecondRelease, "second"));
  prompter.expectBoxRaising(missingModulesReport(), MB_OK);
  expectMessageThenQuestion(loadString(IDS_CHANGE_BIOS_FAILED), MB_ICONERROR);
  dialogs.expectDialog(QStringLiteral("qrn::gui::UpdateBiosFileDlg"), [](QDialog& dialog) {
    dialog.findChild<QPushButton*>(QString::number(Dialog::kBrowseId))->click();
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_FALSE(dialog.isVisible());
    return dialog.result();
  });
  app->mainWindow()->action(ID_TOOLS_UPDATE_RELEASE)->trigger();
  expectAnswerHonoured();
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateErrorCloseTest, ::testing::ValuesIn(kSaveAnswers), saveAnswerName);

}  // namespace
}  // namespace gui_test
