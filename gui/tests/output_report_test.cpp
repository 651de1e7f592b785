// The report dialog against the real server: its boxes by workspace, the file
// it has the report object write, and its cancel and failure paths.

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "ErrorCloseTest.h"
#include "OutputDialogTest.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/GenerateReportDlg.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;
using Dlg = GenerateReportDlg;

// All four subsystem bits. The mask tests open their workspace with it, so that every box they
// clear has a component behind it, and the case that clears nothing expects the same value at the
// server.
constexpr LONG kAll = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL | SUB_SYS_MASK_FLEX;
const QString kDialogClass = QStringLiteral("qrn::gui::GenerateReportDlg");

// Read in binary so that the "\r\n" pairs withoutItsTime searches for survive unchanged. A path
// that cannot be opened gives an empty string and no error, which is why the mask test checks for
// empty content before it compares.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The title's date line, emptied: it gives the time to the second, so two
// reports written one after the other may differ there and nowhere else.
std::string withoutItsTime(std::string report) {
  const std::string title = "System Information Report\r\n";
  const std::size_t line = report.find(title);
  // A text without the title comes back whole, so a comparison of two reports still shows the
  // difference.
  if (line == std::string::npos) return report;
  const std::size_t start = line + title.size();
  const std::size_t end = report.find("\r\n", start);
  // Only the characters between the two line ends go: "...Report\r\n<date>\r\nrest" becomes
  // "...Report\r\n\r\nrest", and the line count stays the same.
  if (end != std::string::npos) report.erase(start, end - start);
  return report;
}

class ReportTest : public OutputDialogTest {
 protected:
  // Opens the dialog through its toolbar command and returns the dialog's result code; the script
  // does its clicks while the dialog is up.
  int run(const std::function<void(QDialog&)>& script) {
    return runDialog(kDialogClass, ID_GENERATE_REPORT_TB, script);
  }
  // The expected text comes from the open workspace's own report object, called without the
  // dialog. It goes to "direct.txt", apart from the "report.txt" that the dialog is told to write,
  // so neither overwrites the other.
  std::string directReport(LONG mask) {
    const fs::path path = folder() / "direct.txt";
    CComPtr<IReport> report;
    EXPECT_EQ(app->document()->workspace()->get_Report(&report), S_OK);
    EXPECT_EQ(report->GenerateReport(toBstr(qstr(path)), mask), S_OK);
    return contentOf(path);
  }
};

// One workspace, given by its release and the mask it is opened with, and the state each of the
// dialog's six boxes must then show.
struct ReportStatesCase {
  const char* name;
  Release release;
  LONG mask;
  std::vector<ControlState> states;
};
void PrintTo(const ReportStatesCase& c, std::ostream* out) { *out << c.name; }

// The two rows differ in ENVCTL and FLEX: without these bits the fan control box loses its last
// two flags and the modules box all three. The splash and BOM boxes have all flags false in both
// rows, even with every component there.
const ReportStatesCase kStates[] = {
    {"NoFanControlNoModules",
     Release::Plain,
     SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS,
     {{Dlg::kSetupId, true, true, true},
      {Dlg::kSmbiosId, true, true, true},
      {Dlg::kFanControlId, true, false, false},
      {Dlg::kModulesId, false, false, false},
      {Dlg::kSplashId, false, false, false},
      {Dlg::kBomId, false, false, false}}},
    {"AllComponents",
     Release::ModulesWithLogo,
     kAll,
     {{Dlg::kSetupId, true, true, true},
      {Dlg::kSmbiosId, true, true, true},
      {Dlg::kFanControlId, true, true, true},
      {Dlg::kModulesId, true, true, true},
      {Dlg::kSplashId, false, false, false},
      {Dlg::kBomId, false, false, false}}},
};

class ReportStatesTest : public ReportTest, public ::testing::WithParamInterface<ReportStatesCase> {};

TEST_P(ReportStatesTest, BoxesFollowTheWorkspacesComponents) {
  open(GetParam().release, GetParam().mask);
  run([&](QDialog& d) {
    expectStates(d, GetParam().states);
    // Button 2 is the way out that writes nothing, so this test announces no file dialog and no
    // message box.
    click(d, 2);
  });
}

INSTANTIATE_TEST_SUITE_P(Workspaces, ReportStatesTest, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// Pairs the boxes cleared in the dialog with the mask that must result, so a box tied to the wrong
// bit shows up as a different report.
struct ReportMaskCase {
  const char* name;
  std::vector<int> unchecked;  // boxes the user clears
  LONG mask;                   // what the server is then asked for
};
void PrintTo(const ReportMaskCase& c, std::ostream* out) { *out << c.name; }

// The second row clears fan control and SMBIOS, which leaves CMOS | FLEX of the four bits. The
// last row clears all four boxes and expects mask 0, which still has to give a non-empty file.
const ReportMaskCase kMasks[] = {
    {"AllBoxes", {}, kAll},
    {"WithoutFanControlAndSmbios",
     {Dlg::kFanControlId, Dlg::kSmbiosId},
     SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX},
    {"NoBoxes", {Dlg::kSetupId, Dlg::kSmbiosId, Dlg::kFanControlId, Dlg::kModulesId}, 0},
};

class ReportMaskTest : public ReportTest, public ::testing::WithParamInterface<ReportMaskCase> {};

TEST_P(ReportMaskTest, TheFileIsTheServersReportForTheCheckedBoxes) {
  open(Release::ModulesWithLogo, kAll);
  const fs::path path = folder() / "report.txt";
  // Both prompts are announced before the dialog runs, since the click on button 1 inside the
  // script is what brings them up.
  prompter.expectSaveFile(qstr(path));
  prompter.expectBox(loadString(IDS_FILE_GENERATED), MB_ICONINFORMATION);
  EXPECT_EQ(run([&](QDialog& d) {
              // In this workspace all four boxes start checked, as the AllComponents case shows,
              // so one click clears each.
              for (int id : GetParam().unchecked) click(d, id);
              click(d, 1);
            }),
            QDialog::Accepted);
  const std::string written = contentOf(path);
  EXPECT_FALSE(written.empty());
  // The two reports are generated one after the other, so their date lines are emptied on both
  // sides before the comparison.
  EXPECT_EQ(withoutItsTime(written), withoutItsTime(directReport(GetParam().mask)));
}

INSTANTIATE_TEST_SUITE_P(Masks, ReportMaskTest, ::testing::ValuesIn(kMasks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportTest, TheFileRequestStartsInTheReportFolderAndAsksBeforeOverwriting) {
  open(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  const QString reports = qstr(folder() / "reports");
  // Set before the dialog is opened, so that it is in place when the file request is built. The
  // report itself is sent to another folder, which lets the last checks tell the two apart.
  app->settings().reportDefaultDir = reports;
  const fs::path elsewhere = folder() / "elsewhere";
  fs::create_directory(elsewhere);
  prompter.expectSaveFile(qstr(elsewhere / "report.txt"));
  prompter.expectBox(loadString(IDS_FILE_GENERATED), MB_ICONINFORMATION);
  EXPECT_EQ(run([&](QDialog& d) { click(d, 1); }), QDialog::Accepted);
  const auto& all = prompter.asked();
  // The prompter's list also holds the message box that follows the file request, so the request
  // is looked up by its kind and not by its position.
  const auto request = std::find_if(all.begin(), all.end(), [](const ScriptedPrompter::Asked& a) {
    return a.kind == ScriptedPrompter::Kind::SaveFile;
  });
  ASSERT_NE(request, all.end());
  const ScriptedPrompter::Asked& asked = *request;
  EXPECT_EQ(asked.file.initialFolder, reports);
  EXPECT_TRUE(asked.file.initialName.isEmpty());
  EXPECT_EQ(asked.file.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
  EXPECT_EQ(asked.file.defaultSuffix, QStringLiteral("txt"));
  EXPECT_TRUE(asked.file.confirmOverwrite);
  // The folder the report went to is not taken as the next start.
  EXPECT_EQ(app->settings().reportDefaultDir, reports);
  EXPECT_TRUE(fs::exists(elsewhere / "report.txt"));
}

TEST_F(ReportTest, CancelledFileDialogLeavesTheDialogOpenAndUnchanged) {
  open(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // An empty file name plays the part of a cancelled file dialog.
  prompter.expectSaveFile(QString());
  run([&](QDialog& d) {
    // One box is changed first, so the checks below can tell a dialog that kept its state from one
    // that was set back to its defaults.
    click(d, Dlg::kSmbiosId);
    click(d, 1);
    EXPECT_TRUE(d.isVisible());
    // Rejected is also the result a QDialog has before it finishes. Together with isVisible it
    // shows that the cancelled request did not accept the dialog.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(box(d, Dlg::kSetupId)->isChecked());
    EXPECT_FALSE(box(d, Dlg::kSmbiosId)->isChecked());
    click(d, 2);
  });
}

TEST_F(ReportTest, AFailedReportGives157AndClosesTheProgram) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  // The folder "missing" is never created, so the file cannot be opened and the system's reason is
  // "No such file or directory".
  prompter.expectSaveFile(qstr(folder() / "missing" / "report.txt"));
  prompter.expectBox(loadString(IDS_FAILED_TO_GENERATE) + QStringLiteral("\n") +
                         qstr(folder() / "missing" / "report.txt") +
                         QStringLiteral(": No such file or directory"),
                     MB_ICONERROR);
  // A new workspace is one to save: the close asks as the user's close does.
  prompter.expectBox(QStringLiteral("Save changes to Untitled1?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDNO);
  // The dialog ends as Accepted even though the report failed; the failure shows in the boxes and
  // in the closed window. The window is checked only after settle, because the close may still be
  // pending when the dialog returns.
  EXPECT_EQ(run([&](QDialog& d) { click(d, 1); }), QDialog::Accepted);
  settle();
  EXPECT_FALSE(app->mainWindow()->isVisible());
}

// Runs the report dialog's error path once for each answer in kSaveAnswers to the question about
// saving the changed workspace.
class ReportErrorCloseTest : public ErrorCloseTest<ReportTest> {};

TEST_P(ReportErrorCloseTest, AReportIntoAReadOnlyFolderShows157ThenAsksToSaveTheChange) {
  openChanged(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  const fs::path readOnly = folder() / "read-only";
  fs::create_directory(readOnly);
  // Only the write bits go. The folder can still be entered and read, so the failure is
  // "Permission denied" on creating the file and not a failed path lookup.
  fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  prompter.expectSaveFile(qstr(readOnly / "report.txt"));
  expectMessageThenQuestion(loadString(IDS_FAILED_TO_GENERATE) + QStringLiteral("\n") +
                                qstr(readOnly / "report.txt") + QStringLiteral(": Permission denied"),
                            MB_ICONERROR);
  EXPECT_EQ(run([&](QDialog& d) { click(d, 1); }), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(readOnly / "report.txt"));
  expectAnswerHonoured();
}

INSTANTIATE_TEST_SUITE_P(Answers, ReportErrorCloseTest, ::testing::ValuesIn(kSaveAnswers), saveAnswerName);

class ReportErrorCloseFailedSaveTest : public ErrorCloseTest<ReportTest> {};
// The suite below picks its answer by index. This stops the build if the order of kSaveAnswers
// changes and entry 1 is no longer Yes.
static_assert(kSaveAnswers[1].answer == IDYES);

// Yes to the question, and the save fails: the program stays, and so does the change.
TEST_P(ReportErrorCloseFailedSaveTest, AFailedSaveAfterYesKeepsTheProgramAndTheChangedWorkspace) {
  openChanged(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // Taken before the file is made read-only and before the failed save, as the reference for the
  // last check that the file on disk was not touched.
  const std::string saved = contentOf(workspacePath().toStdString());
  fs::permissions(workspacePath().toStdString(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  prompter.expectSaveFile(qstr(folder() / "missing" / "report.txt"));
  expectMessageThenQuestion(loadString(IDS_FAILED_TO_GENERATE) + QStringLiteral("\n") +
                                qstr(folder() / "missing" / "report.txt") +
                                QStringLiteral(": No such file or directory"),
                            MB_ICONERROR);
  // The third box in the sequence: the report's error, then the question answered with Yes, then
  // the save's own error about the read-only file.
  prompter.expectBox(loadString(IDS_SAVE_READ_ONLY), MB_ICONERROR);
  EXPECT_EQ(run([&](QDialog& d) { click(d, 1); }), QDialog::Accepted);
  settle();
  prompter.verifyAllAsked();
  EXPECT_TRUE(app->mainWindow()->isVisible());
  // Fatal on failure, because the checks after it dereference the document.
  ASSERT_NE(app->document(), nullptr);
  EXPECT_TRUE(app->document()->isModified());
  // The flag alone would not prove that the edit survived, so the changed string itself is read
  // back from the workspace.
  EXPECT_EQ(smbiosValue(app->document()->workspace(), kChangedString), kChange);
  EXPECT_EQ(contentOf(workspacePath().toStdString()), saved);
}

INSTANTIATE_TEST_SUITE_P(Yes, ReportErrorCloseFailedSaveTest, ::testing::Values(kSaveAnswers[1]),
                         saveAnswerName);

}  // namespace
}  // namespace gui_test
