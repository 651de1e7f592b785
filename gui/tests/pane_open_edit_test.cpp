// The commands on the workspace while a cell's editor is open: each first
// stores the edit, so that it works on what the cell shows; a fan-control
// value out of range stops it with message 149 and leaves the editor open on
// the value. The commands on the edit itself leave it open.

#include <QLineEdit>
#include <functional>

#include "ModelValues.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/frame/CommandIds.h"
#include "gui/panes/SMBIOSListView.h"
#include "gui/panes/ThermalManagementView.h"
#include "pane_fixture.h"
#include "platform/ComVariant.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

const QString kSerial = QStringLiteral("System Serial Number");
const QString kDutyLow = QStringLiteral("DutyLow (%)");
constexpr int kDutyLowRow = 1;
const QString kSaveChanges = QStringLiteral("Save changes to open-edit.qrw?");

class OpenEditTest : public PaneFixture {
 protected:
  // The application on a saved workspace with setup, SMBIOS and fan control; no warnings before edits.
  void startOnWorkspace() {
    path = savedWorkspace("open-edit", Release::FanControl,
                          SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL);
    ASSERT_TRUE(start(path));
    app->settings().warnThermal = 0;
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), 30000));
  }
  // Opens the row's value editor and puts the text into it, as typing would.
  QLineEdit* typeIntoEditor(ListPane& pane, int row, int column, const QString& text) {
    selectRows(pane, {row});
    EXPECT_TRUE(pane.BeginCellEdit(pane.ItemAtRow(row), column));
    auto* edit = qobject_cast<QLineEdit*>(pane.View()->ActiveEditor());
    EXPECT_NE(edit, nullptr);
    if (edit) edit->setText(text);
    return edit;
  }
  int serialRow(const SMBIOSListView& pane) const {
    for (int row = 0; row < pane.RowCount(); ++row)
      if (pane.GetCellText(pane.ItemAtRow(row), SMBIOSListView::kNameColumn) == kSerial) return row;
    return -1;
  }
  QString serialNow() const {
    return app->document() ? smbiosValue(workspace(), kSerial) : QStringLiteral("<workspace closed>");
  }
  // Fan D's DutyLow editor open with the text in it.
  QLineEdit* editFanDutyLow(const QString& text) {
    QTreeWidgetItem* item = treeItemOf(WRAPPER_THERM_MENU_ITEM, [](BaseWrapper& wrapper) {
      return textOf(static_cast<WrapperThermMenuItem&>(wrapper).node().p, &IThermGroup::get_Name) ==
             QStringLiteral("Fan D");
    });
    EXPECT_NE(item, nullptr);
    if (!item) return nullptr;
    tree().setCurrentItem(item);
    return typeIntoEditor(*rightView().fanControlPane(), kDutyLowRow, ThermalManagementView::kValueColumn,
                          text);
  }
  // The next box is 149 for DutyLow's range.
  void expectRangeBox() {
    prompter.expectBox(
        formatText(loadString(IDS_INTEGER_BETWEEN), {QStringLiteral("0"), QStringLiteral("100")}),
        MB_ICONERROR);
  }
  // A dialog of the class whose script notes what the workspace held when it showed, then cancels it.
  void noteWhenShown(const char* className, QString& seen) {
    dialogs.expectDialog(QString::fromLatin1(className), [this, &seen](QDialog&) {
      seen = serialNow();
      return int(QDialog::Rejected);
    });
  }

  QString path;
};

// What a command asks before it works, and where the value it worked on is read.
enum class Asks {
  Nothing,       // it works on the workspace, read once it has run
  SavesTheFile,  // it writes the workspace's file, read back
  SaveAsName,    // a file name, answered with another file, read back
  SaveChanges,   // "Save changes to ...?", answered Cancel; the workspace read once it has run
  Dialog,        // its dialog, in which the workspace is read
};

struct CommandCase {
  const char* name;
  int command;
  Asks asks;
  const char* dialog = nullptr;  // the dialog's class
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class CommandWithOpenEditTest : public OpenEditTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandWithOpenEditTest, TheCommandWorksOnTheValueTheOpenEditorShows) {
  const CommandCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startOnWorkspace());
  select(WRAPPER_SMBIOS_MENU_ITEM);
  SMBIOSListView& pane = *rightView().smbiosPane();
  const int row = serialRow(pane);
  ASSERT_GE(row, 0);
  ASSERT_NE(typeIntoEditor(pane, row, SMBIOSListView::kValueColumn, QStringLiteral("SN-0001")), nullptr);

  const QString savedAs = qstr(folder() / "saved-as.qrw");
  QString seen;
  switch (c.asks) {
    case Asks::SaveAsName:
      prompter.expectSaveFile(savedAs);
      break;
    case Asks::SaveChanges:
      prompter.expectBox(kSaveChanges, MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDCANCEL);
      break;
    case Asks::Dialog:
      noteWhenShown(c.dialog, seen);
      break;
    default:
      break;
  }
  run(c.command);
  // Read before the event loop runs again: nothing queued may store the value late.
  switch (c.asks) {
    case Asks::SavesTheFile:
      seen = smbiosValue(ReopenedWorkspace(path).workspace(), kSerial);
      break;
    case Asks::SaveAsName:
      seen = smbiosValue(ReopenedWorkspace(savedAs).workspace(), kSerial);
      break;
    case Asks::Nothing:
    case Asks::SaveChanges:
      seen = serialNow();
      break;
    case Asks::Dialog:
      break;
  }
  EXPECT_EQ(seen, QStringLiteral("SN-0001"));
  prompter.verifyAllAsked();
  dialogs.verifyAllRun();
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(pane.View()->ActiveEditor(), nullptr);
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(row), SMBIOSListView::kValueColumn), QStringLiteral("SN-0001"));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandWithOpenEditTest,
                         ::testing::Values(CommandCase{"Save", ID_FILE_SAVE, Asks::SavesTheFile},
                                           CommandCase{"SaveAs", ID_FILE_SAVE_AS, Asks::SaveAsName},
                                           // The stored edit is a change: closing asks to save it.
                                           CommandCase{"Close", ID_FILE_CLOSE, Asks::SaveChanges},
                                           CommandCase{"GenerateInstallationFiles", ID_GENERATE_INSTALL_FILES,
                                                       Asks::Dialog, "qrn::gui::GenerateInstallFilesDlg"},
                                           CommandCase{"GenerateMedia", ID_GENERATE_MEDIA, Asks::Dialog,
                                                       "qrn::gui::GenerateFloppyPropertySheet"},
                                           CommandCase{"GenerateReport", ID_GENERATE_REPORT, Asks::Dialog,
                                                       "qrn::gui::GenerateReportDlg"},
                                           CommandCase{"UpdateWorkspaceToAnotherRelease",
                                                       ID_TOOLS_UPDATE_RELEASE, Asks::Dialog,
                                                       "qrn::gui::UpdateBiosFileDlg"},
                                           CommandCase{"AddOrRemoveComponents", ID_TOOLS_COMPONENTS,
                                                       Asks::Dialog, "qrn::gui::UpdateWorkspaceDlg"},
                                           // Prompt on a string with a value keeps the value as the question.
                                           CommandCase{"Prompt", ID_EDIT_PROMPT, Asks::Nothing}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NamedCommand {
  const char* name;
  int id;
};

void PrintTo(const NamedCommand& c, std::ostream* out) { *out << c.name; }

class RefusedValueTest : public OpenEditTest, public ::testing::WithParamInterface<NamedCommand> {};

TEST_P(RefusedValueTest, AnOutOfRangeValueStopsTheCommandWith149AndTheEditorStaysOpenOnIt) {
  ASSERT_NO_FATAL_FAILURE(startOnWorkspace());
  // A change that a command which ran would save, restore or put in front of a dialog.
  ASSERT_TRUE(SUCCEEDED(fanSetting(workspace(), QStringLiteral("Fan G"), kDutyLow)
                            ->put_Value(CComVariant(toBstr(QStringLiteral("7"))))));
  QLineEdit* editor = editFanDutyLow(QStringLiteral("101"));
  ASSERT_NE(editor, nullptr);
  ThermalManagementView& pane = *rightView().fanControlPane();

  expectRangeBox();
  run(GetParam().id);
  settle();
  prompter.verifyAllAsked();
  EXPECT_EQ(prompter.asked().size(), 1u);
  EXPECT_TRUE(dialogs.ran().empty());
  ASSERT_NE(app->document(), nullptr);
  ASSERT_EQ(pane.View()->ActiveEditor(), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("101"));
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(kDutyLowRow), ThermalManagementView::kValueColumn),
            QStringLiteral("100"));
  EXPECT_EQ(fanValue(workspace(), QStringLiteral("Fan D"), kDutyLow), QStringLiteral("100"));
  EXPECT_EQ(fanValue(workspace(), QStringLiteral("Fan G"), kDutyLow), QStringLiteral("7"));
  EXPECT_EQ(fanValue(ReopenedWorkspace(path).workspace(), QStringLiteral("Fan G"), kDutyLow),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedValueTest,
    ::testing::Values(NamedCommand{"Save", ID_FILE_SAVE}, NamedCommand{"SaveAs", ID_FILE_SAVE_AS},
                      NamedCommand{"Close", ID_FILE_CLOSE},
                      NamedCommand{"GenerateInstallationFilesButton", ID_GENERATE_INSTALL_FILES_TB},
                      NamedCommand{"GenerateMedia", ID_GENERATE_MEDIA},
                      NamedCommand{"GenerateReportButton", ID_GENERATE_REPORT_TB},
                      NamedCommand{"UpdateWorkspaceToAnotherRelease", ID_TOOLS_UPDATE_RELEASE},
                      NamedCommand{"AddOrRemoveComponents", ID_TOOLS_COMPONENTS},
                      NamedCommand{"RestoreDefaults", ID_EDIT_RESTORE_DEFAULTS},
                      NamedCommand{"ClearLockAndHide", ID_EDIT_CLEAR_LOCK_HIDE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenEditTest, ClosingTheMainWindowStoresTheEditBeforeAskingAndARefusedValueKeepsItOpen) {
  ASSERT_NO_FATAL_FAILURE(startOnWorkspace());
  QLineEdit* editor = editFanDutyLow(QStringLiteral("101"));
  ASSERT_NE(editor, nullptr);
  expectRangeBox();
  ASSERT_FALSE(window().close());
  ASSERT_NE(app->document(), nullptr);
  EXPECT_TRUE(window().isVisible());
  ASSERT_EQ(rightView().fanControlPane()->View()->ActiveEditor(), editor);

  editor->setText(QStringLiteral("42"));
  prompter.expectBox(kSaveChanges, MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDYES);
  EXPECT_TRUE(window().close());
  prompter.verifyAllAsked();
  EXPECT_EQ(fanValue(ReopenedWorkspace(path).workspace(), QStringLiteral("Fan D"), kDutyLow),
            QStringLiteral("42"));
}

TEST_F(OpenEditTest, TheCommandsOnTheEditItselfLeaveItOpen) {
  ASSERT_NO_FATAL_FAILURE(startOnWorkspace());
  select(WRAPPER_SMBIOS_MENU_ITEM);
  SMBIOSListView& pane = *rightView().smbiosPane();
  QLineEdit* editor =
      typeIntoEditor(pane, serialRow(pane), SMBIOSListView::kValueColumn, QStringLiteral("SN-0001"));
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  editor->selectAll();
  run(ID_EDIT_COPY);
  run(ID_EDIT_PASTE);
  ASSERT_EQ(pane.View()->ActiveEditor(), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("SN-0001"));
  EXPECT_EQ(serialNow(), QString());
}

}  // namespace
}  // namespace gui_test
