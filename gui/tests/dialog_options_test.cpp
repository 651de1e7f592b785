/*
 * Tests the options dialog, which edits five default folders and two warning switches. A shared
 * table ties each folder's edit, Browse button and settings member together, so the same checks
 * run over every folder. The tests follow the values from the application's settings into the
 * dialog, through the validation on OK, back into the settings and, after the application has
 * finished, into the stored profile. The last test runs the dialog on a standalone context without
 * the application.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "AppHarness.h"
#include "StandaloneContext.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Profile.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/QrnAppOptionsDlg.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Dialog = QrnAppOptionsDlg;

// The folder edits in the order OK checks them, with their Browse buttons and values.
struct Field {
  int edit;
  int browse;
  // A pointer to a member, not to a value, so one row can read both the live settings and a second
  // copy loaded from the profile.
  QString ProfileSettings::*value;
};
// The order matters: the validation test takes an index as the place in the checking order. A new
// row also needs the loops and the range that count to 5 to be changed.
const Field kFields[] = {
    {Dialog::kWorkspaceDirId, Dialog::kWorkspaceBrowseId, &ProfileSettings::workspaceDefaultDir},
    {Dialog::kBiosDirId, Dialog::kBiosBrowseId, &ProfileSettings::biosDefaultDir},
    {Dialog::kIniDirId, Dialog::kIniBrowseId, &ProfileSettings::iniDefaultDir},
    {Dialog::kPackageDirId, Dialog::kPackageBrowseId, &ProfileSettings::pellarDefaultDir},
    {Dialog::kReportDirId, Dialog::kReportBrowseId, &ProfileSettings::reportDefaultDir},
};

class OptionsTest : public AppFixture {
 protected:
  // The application runs before each test, so that a test can change its settings before it opens
  // the dialog, which shows them.
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(start());
  }
  Dialog& open() {
    dialog = std::make_unique<Dialog>(*app);
    dialog->show();
    return *dialog;
  }
  QLineEdit* edit(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
  QCheckBox* box(int id) const { return dialog->findChild<QCheckBox*>(QString::number(id)); }
  // A new folder under the test's folder.
  QString makeFolder(const QString& name) const {
    const QString path = qstr(folder()) + QStringLiteral("/") + name;
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(path);
    return path;
  }
  QString makeFile(const QString& name) const {
    const QString path = qstr(folder()) + QStringLiteral("/") + name;
    QFile file(path);
    // Opening for writing creates the file, and it stays empty. The QFile closes it when the
    // function returns.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  std::unique_ptr<Dialog> dialog;
};

TEST_F(OptionsTest, ShowsTheApplicationsFoldersAndSwitches) {
  ProfileSettings& settings = app->settings();
  int n = 0;
  // Numbers the folders from /folder/1 to /folder/5, so that two edits with swapped members would
  // be noticed.
  for (const Field& field : kFields) settings.*field.value = QStringLiteral("/folder/%1").arg(++n);
  // The switches get opposite values, so boxes wired to the wrong one would fail.
  settings.warnAdvancedCmos = 0;
  settings.warnThermal = 1;
  open();
  n = 0;
  for (const Field& field : kFields)
    EXPECT_EQ(edit(field.edit)->text(), QStringLiteral("/folder/%1").arg(++n));
  EXPECT_FALSE(box(Dialog::kWarnAdvancedId)->isChecked());
  EXPECT_TRUE(box(Dialog::kWarnThermalId)->isChecked());
  EXPECT_FALSE(box(Dialog::kWarnThermalId)->isHidden());
}

// Fields before `invalid` hold a folder (or nothing), that one and the rest a file path:
// the first invalid field in the checking order gets the message and the focus.
class OptionsValidationTest : public OptionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(OptionsValidationTest, TheFirstFieldNamingNoFolderShows189AndTakesTheFocus) {
  const int invalid = GetParam();
  const QString aFolder = makeFolder(QStringLiteral("folder"));
  const QString aFile = makeFile(QStringLiteral("file.txt"));
  const QString before = app->settings().biosDefaultDir;
  open();
  // With invalid = 3 the fields hold folder, nothing, folder, file, file. The valid ones before it
  // mix folders with empty text, and the file after it must not be reported first.
  for (int i = 0; i < 5; ++i)
    edit(kFields[i].edit)->setText(i < invalid ? (i % 2 ? QString() : aFolder) : aFile);
  // A single box is scripted, so a second message for the later bad fields would fail the test as
  // unexpected.
  prompter.expectBox(loadString(IDS_INVALID_DIRECTORY), MB_ICONERROR);
  dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
  prompter.verifyAllAsked();
  EXPECT_TRUE(dialog->isVisible());
  // An open dialog already has this result, so it shows that OK did not accept it.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // focusWidget gives the child that holds the focus within the dialog, even if the window system
  // has not made the window active.
  EXPECT_EQ(dialog->focusWidget(), edit(kFields[invalid].edit));
  EXPECT_EQ(app->settings().biosDefaultDir, before);
}

// The end of Range is not included, so the indexes are 0 to 4. The test names use the id of the
// edit at that index.
INSTANTIATE_TEST_SUITE_P(InCheckingOrder, OptionsValidationTest, ::testing::Range(0, 5),
                         [](const auto& info) { return "Field" + std::to_string(kFields[info.param].edit); });

TEST_F(OptionsTest, AMissingFolderIsInvalidAndEmptyFieldsAreAccepted) {
  open();
  for (const Field& field : kFields) edit(field.edit)->clear();
  // The one filled field names a path that was never created. The four empty ones around it cause
  // no message.
  edit(Dialog::kIniDirId)->setText(qstr(folder() / "does-not-exist"));
  prompter.expectBox(loadString(IDS_INVALID_DIRECTORY), MB_ICONERROR);
  dialog->accept();
  EXPECT_EQ(dialog->focusWidget(), edit(Dialog::kIniDirId));
  // With the bad path cleared the same dialog can be accepted, so a failed check leaves it usable.
  // No further box is scripted for this second try.
  edit(Dialog::kIniDirId)->clear();
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // An empty edit is stored as an empty value and does not bring back an earlier folder.
  for (const Field& field : kFields) EXPECT_TRUE((app->settings().*field.value).isEmpty());
}

class OptionsBrowseTest : public OptionsTest, public ::testing::WithParamInterface<Field> {};

TEST_P(OptionsBrowseTest, BrowseStartsInTheEditsTextAndTakesTheChosenFolder) {
  const Field& field = GetParam();
  open();
  const QString typed = makeFolder(QStringLiteral("typed"));
  const QString chosen = makeFolder(QStringLiteral("chosen"));
  // Set in the edit but not in the settings, so the start folder can only have come from the
  // edit's text.
  edit(field.edit)->setText(typed);
  prompter.expectFolder(chosen);
  dialog->findChild<QPushButton*>(QString::number(field.browse))->click();
  // Stops the test if nothing was asked, since the next lines read the first entry.
  ASSERT_EQ(prompter.asked().size(), 1u);
  EXPECT_EQ(prompter.asked()[0].kind, ScriptedPrompter::Kind::ChooseFolder);
  EXPECT_EQ(prompter.asked()[0].text, loadString(IDS_CHOOSE_DIRECTORY));
  EXPECT_EQ(prompter.asked()[0].initialFolder, typed);
  EXPECT_EQ(edit(field.edit)->text(), chosen);
  // A cancelled browser leaves the field as it is.
  prompter.expectFolder(QString());
  dialog->findChild<QPushButton*>(QString::number(field.browse))->click();
  // The list of requests keeps growing, so the second one is at the back. It starts in the folder
  // chosen the first time.
  EXPECT_EQ(prompter.asked().back().initialFolder, chosen);
  EXPECT_EQ(edit(field.edit)->text(), chosen);
}

INSTANTIATE_TEST_SUITE_P(EachFolder, OptionsBrowseTest, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return "Field" + std::to_string(info.param.edit); });

TEST_F(OptionsTest, OkStoresTheFoldersAndSwitchesWhichReachTheProfileAtExit) {
  std::vector<QString> folders;
  // Real folders are needed, because OK refuses a path that does not exist. Their different names
  // show a value stored under the wrong member.
  for (int i = 0; i < 5; ++i) folders.push_back(makeFolder(QStringLiteral("option%1").arg(i)));
  dialogs.expectDialog(QStringLiteral("qrn::gui::QrnAppOptionsDlg"), [&folders](QDialog& shown) {
    for (int i = 0; i < 5; ++i)
      shown.findChild<QLineEdit*>(QString::number(kFields[i].edit))->setText(folders[i]);
    shown.findChild<QCheckBox*>(QString::number(Dialog::kWarnAdvancedId))->setChecked(false);
    shown.findChild<QCheckBox*>(QString::number(Dialog::kWarnThermalId))->setChecked(false);
    shown.findChild<QPushButton*>(QStringLiteral("1"))->click();
    return shown.result();
  });
  // Goes through the menu command, so the values must travel from the dialog to the application's
  // own settings.
  app->mainWindow()->action(ID_TOOLS_OPTIONS)->trigger();
  dialogs.verifyAllRun();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(app->settings().*kFields[i].value, folders[i]);
  EXPECT_EQ(app->settings().warnAdvancedCmos, 0);
  EXPECT_EQ(app->settings().warnThermal, 0);

  // The profile is written when the application ends, so this must come before it is read.
  finish();
  Profile profile;
  ProfileSettings stored;
  // Two reads fill the one struct, and the checks below need both. Starting from a fresh struct
  // shows that the values come from the profile and not from the application's memory.
  profile.readWarnAdvancedCmos(stored);
  profile.readServerSettings(stored);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(stored.*kFields[i].value, folders[i]);
  EXPECT_EQ(stored.warnAdvancedCmos, 0);
  EXPECT_EQ(stored.warnThermal, 0);
}

TEST_F(OptionsTest, CancelKeepsTheApplicationsValues) {
  app->settings().iniDefaultDir = QStringLiteral("/kept");
  dialogs.expectDialog(QStringLiteral("qrn::gui::QrnAppOptionsDlg"), [](QDialog& shown) {
    // An empty folder would pass the check on OK, so the old value can survive only because of
    // Cancel.
    shown.findChild<QLineEdit*>(QString::number(Dialog::kIniDirId))->clear();
    shown.findChild<QPushButton*>(QStringLiteral("2"))->click();
    return shown.result();
  });
  app->mainWindow()->action(ID_TOOLS_OPTIONS)->trigger();
  EXPECT_EQ(app->settings().iniDefaultDir, QStringLiteral("/kept"));
}

// The dialog needs no application: what it shows and stores are its context's settings.
class OptionsOnAContextTest : public GuiFixture {};

TEST_F(OptionsOnAContextTest, ShowsAndStoresTheContextsSettings) {
  StandaloneContext context(AppServices{prompter, dialogs, help}, nullptr);
  const QString reports = qstr(folder());
  // Starts as off and is turned on below, the opposite direction to the test that goes through the
  // command.
  context.settings().warnThermal = 0;
  Dialog dialog(context);
  EXPECT_FALSE(dialog.findChild<QCheckBox*>(QString::number(Dialog::kWarnThermalId))->isChecked());
  dialog.findChild<QLineEdit*>(QString::number(Dialog::kReportDirId))->setText(reports);
  dialog.findChild<QCheckBox*>(QString::number(Dialog::kWarnThermalId))->setChecked(true);
  // The report folder exists, so the check passes and no message box is scripted.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The values are in the context's settings as soon as accept returns.
  EXPECT_EQ(context.settings().reportDefaultDir, reports);
  EXPECT_EQ(context.settings().warnThermal, 1);
  prompter.verifyAllAsked();
}

}  // namespace
}  // namespace gui_test
