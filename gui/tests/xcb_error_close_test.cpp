// A close after an error, with real keys and real boxes under a window
// manager: Ctrl+R into a read-only folder, or Ctrl+Y onto a read-only
// destination, shows the error, then asks to save the changed workspace as
// a user's close does; the answer's key decides whether the program goes and
// what the file holds. File and folder dialogs answer from the script: they
// are not what this shows.

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "ErrorCloseTest.h"
#include "XServer.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/QtPrompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;

// Real boxes; the file and folder dialogs of the scripted prompter.
class RealBoxes : public Prompter {
 public:
  explicit RealBoxes(Prompter& files) : files_(files) {}
  int messageBox(QWidget* owner, const QString& text, unsigned style, const QString& caption) override {
    return boxes_.messageBox(owner, text, style, caption);
  }
  QString openFile(const FileDialogRequest& request) override { return files_.openFile(request); }
  QString saveFile(const FileDialogRequest& request) override { return files_.saveFile(request); }
  QString chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) override {
    return files_.chooseFolder(owner, title, initialFolder);
  }

 private:
  QtPrompter boxes_;
  Prompter& files_;
};

class XcbErrorCloseTest : public ErrorCloseTest<OnXServer<PaneFixture>> {
 protected:
  void SetUp() override {
    ErrorCloseTest::SetUp();
    boxes = &realBoxes;
    dialogRunner = &realDialogs;
  }

  // The changed workspace in the main window, which has the keyboard.
  void openChangedOnScreen() {
    ASSERT_NO_FATAL_FAILURE(openChanged(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS));
    window().show();
    window().activateWindow();
    ASSERT_TRUE(waitUntilActive(window()));
  }
  // What the error's box adds for a file in the read-only folder.
  const QString kPermissionDenied = QStringLiteral(": Permission denied");
  fs::path readOnlyFolder() {
    const fs::path path = folder() / "read-only";
    fs::create_directory(path);
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    return path;
  }

  // Presses `keys` in the main window; `answerDialog` works the dialog they open. Then the error's box
  // and the save question, each answered with its key, must come, and the case's outcome.
  void closeAfterErrorWith(const QString& keys, const std::function<void(QWidget&)>& answerDialog,
                           const QString& message) {
    QString shownMessage;
    QString shownQuestion;
    {
      ModalAnswers answers;
      answers.then(answerDialog);
      answers.then([&shownMessage](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) shownMessage = box->text();
        pressKeys(QStringLiteral("Return"));
      });
      answers.then([this, &shownQuestion](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) shownQuestion = box->text();
        pressKeys(QString::fromLatin1(GetParam().key));
      });
      pressKeys(keys);
      EXPECT_TRUE(
          waitFor([&answers] { return answers.allAnswered(); }, "the boxes to be answered and closed"));
    }
    EXPECT_EQ(shownMessage, message);
    EXPECT_EQ(shownQuestion, kSaveQuestion);
    if (GetParam().closes) {
      EXPECT_TRUE(waitFor([this] { return !window().isVisible(); }, "the program to close"));
    }
    expectAnswerHonoured();
  }

  RealBoxes realBoxes{prompter};
  QtDialogRunner realDialogs;
};

TEST_P(XcbErrorCloseTest, CtrlRIntoAReadOnlyFolderShows157ThenAsksToSaveTheChange) {
  ASSERT_NO_FATAL_FAILURE(openChangedOnScreen());
  const fs::path report = readOnlyFolder() / "report.txt";
  prompter.expectSaveFile(qstr(report));
  closeAfterErrorWith(
      QStringLiteral("ctrl+r"), [](QWidget&) { pressKeys(QStringLiteral("Return")); },
      loadString(IDS_FAILED_TO_GENERATE) + QStringLiteral("\n") + qstr(report) + kPermissionDenied);
  EXPECT_FALSE(fs::exists(report));
}

TEST_P(XcbErrorCloseTest, CtrlYOntoAReadOnlyDestinationShows183ThenAsksToSaveTheChange) {
  ASSERT_NO_FATAL_FAILURE(openChangedOnScreen());
  const fs::path destination = readOnlyFolder();
  prompter.expectFolder(qstr(destination));
  closeAfterErrorWith(
      QStringLiteral("ctrl+y"),
      [](QWidget& sheet) {
        // The destination from the folder dialog; then OK from the keyboard.
        sheet.findChild<QPushButton*>(QString::number(GenerateFloppyFilesPage::kBrowseId))->click();
        ASSERT_FALSE(
            sheet.findChild<QCheckBox*>(QString::number(GenerateFloppyFilesPage::kCopyToolId))->isChecked());
        sheet.findChild<QPushButton*>(QStringLiteral("1"))->setFocus();
        pressKeys(QStringLiteral("Return"));
      },
      loadString(IDS_ERROR_APP_CLOSE) + QStringLiteral("\n") + qstr(destination / "qUarnex.ini") +
          kPermissionDenied);
  EXPECT_TRUE(fs::is_empty(destination));
}

INSTANTIATE_TEST_SUITE_P(Answers, XcbErrorCloseTest, ::testing::ValuesIn(kSaveAnswers), saveAnswerName);

}  // namespace
}  // namespace gui_test
