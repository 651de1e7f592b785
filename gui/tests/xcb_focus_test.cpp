// Focus after real modal boxes and dialogs under a window manager: once they
// have closed, the main window has the keyboard again and its accelerators
// work. Before the last modal window closes, the keyboard is moved to another
// program's window: the window manager then has no focus to hand back when it
// goes, and only the program can make the main window active again.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "AppHarness.h"
#include "XServer.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/QtPrompter.h"
#include "gui/dialogs/UpdateBiosFileDlg.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

struct FocusCase {
  const char* name;
  // Scripts the answers of every modal window but the last; `second` is the board's next release.
  std::function<void(ModalAnswers& answers, const QString& second)> answerAllButLast;
  // Opens the first modal window.
  std::function<void(MainWindow& window)> open;
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class XcbFocusTest : public OnXServer<AppFixture>, public ::testing::WithParamInterface<FocusCase> {
 protected:
  void SetUp() override {
    OnXServer<AppFixture>::SetUp();
    boxes = &realBoxes;
    dialogRunner = &realDialogs;
  }

  // Gives the keyboard to another program's window, then closes `modal`
  // through its widgets, the keyboard staying there.
  void closeFromElsewhere(QWidget& modal) {
    ASSERT_TRUE(elsewhere.takeKeyboard());
    dynamic_cast<QDialog&>(modal).reject();
    keyboardWasElsewhere = true;
  }

  QtPrompter realBoxes;
  QtDialogRunner realDialogs;
  OtherProgramWindow elsewhere;
  bool keyboardWasElsewhere = false;
};

TEST_P(XcbFocusTest, TheMainWindowHasTheKeyboardAgainAfterTheModalWindowsClose) {
  ASSERT_TRUE(start(savedWorkspace("first", Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED)));
  MainWindow& window = *app->mainWindow();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(waitUntilActive(window));
  {
    ModalAnswers answers;
    GetParam().answerAllButLast(answers, release(Release::SecondRelease, "second"));
    answers.then([this](QWidget& modal) { closeFromElsewhere(modal); });
    GetParam().open(window);
    EXPECT_TRUE(
        waitFor([&answers] { return answers.allAnswered(); }, "the modal windows to be answered and closed"));
  }
  ASSERT_TRUE(keyboardWasElsewhere) << "the keyboard was never moved off the last modal window";
  ASSERT_TRUE(waitUntilActive(window));
  // An accelerator reaches the main window.
  help.topics.clear();
  pressKeys(QStringLiteral("F1"));
  EXPECT_TRUE(waitFor([this] { return !help.topics.empty(); }, "F1 to ask for help"));
  EXPECT_EQ(help.topics.size(), 1u);
}

class FocusCases {
 public:
  // Update Workspace (Ctrl+B) to the board's second release: the dialog, the
  // report of the module left behind, then the fan-control question (the last).
  static void releaseUpdateAnswers(ModalAnswers& answers, const QString& second) {
    answers.then([second](QWidget& modal) {
      auto& dialog = dynamic_cast<UpdateBiosFileDlg&>(modal);
      auto* file = dialog.findChild<QLineEdit*>(QString::number(UpdateBiosFileDlg::kNewFileId));
      file->setText(second);
      file->setEnabled(true);
      dialog.ValidatePath();
      dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    answers.thenPress(QStringLiteral("Return"));
  }
  static void releaseUpdate(MainWindow&) { pressKeys(QStringLiteral("ctrl+b")); }
  // Tools > Options, the one modal window.
  static void noAnswers(ModalAnswers&, const QString&) {}
  static void options(MainWindow& window) { window.action(ID_TOOLS_OPTIONS)->trigger(); }
};

INSTANTIATE_TEST_SUITE_P(
    Windows, XcbFocusTest,
    ::testing::Values(FocusCase{"ReleaseUpdateAndItsBoxes", &FocusCases::releaseUpdateAnswers,
                                &FocusCases::releaseUpdate},
                      FocusCase{"Options", &FocusCases::noAnswers, &FocusCases::options}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
