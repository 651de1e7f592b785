// Focus after real modal boxes and dialogs under a window manager: once they
// have closed, the main window has the keyboard again and its accelerators work.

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
  // Opens the modal windows and scripts their answers; `second` is the board's next release.
  std::function<void(MainWindow& window, ModalAnswers& answers, const QString& second)> run;
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class XcbFocusTest : public OnXServer<AppFixture>, public ::testing::WithParamInterface<FocusCase> {
 protected:
  void SetUp() override {
    OnXServer<AppFixture>::SetUp();
    boxes = &realBoxes;
    dialogRunner = &realDialogs;
  }

  QtPrompter realBoxes;
  QtDialogRunner realDialogs;
};

TEST_P(XcbFocusTest, TheMainWindowHasTheKeyboardAgainAfterTheModalWindowsClose) {
  ASSERT_TRUE(start(savedWorkspace("first", Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED)));
  MainWindow& window = *app->mainWindow();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(waitUntilActive(window));
  {
    ModalAnswers answers;
    GetParam().run(window, answers, release(Release::SecondRelease, "second"));
    EXPECT_TRUE(waitFor([&answers] { return answers.allAnswered(); }, "the modal windows to be answered and closed"));
  }
  EXPECT_TRUE(waitUntilActive(window));
  // An accelerator reaches the main window.
  help.topics.clear();
  pressKeys(QStringLiteral("F1"));
  EXPECT_TRUE(waitFor([this] { return !help.topics.empty(); }, "F1 to ask for help"));
  EXPECT_EQ(help.topics.size(), 1u);
}

class FocusCases {
 public:
  // Update Workspace (Ctrl+B) to the board's second release: the dialog, the
  // report of the module left behind, then the fan-control question.
  static void releaseUpdate(MainWindow&, ModalAnswers& answers, const QString& second) {
    answers.then([second](QWidget& modal) {
      auto& dialog = dynamic_cast<UpdateBiosFileDlg&>(modal);
      auto* file = dialog.findChild<QLineEdit*>(QString::number(UpdateBiosFileDlg::kNewFileId));
      file->setText(second);
      file->setEnabled(true);
      dialog.ValidatePath();
      dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    answers.thenPress(QStringLiteral("Return"));
    answers.thenPress(QStringLiteral("Return"));
    pressKeys(QStringLiteral("ctrl+b"));
  }
  // Tools > Options, closed with Escape.
  static void options(MainWindow& window, ModalAnswers& answers, const QString&) {
    answers.thenPress(QStringLiteral("Escape"));
    window.action(ID_TOOLS_OPTIONS)->trigger();
  }
};

INSTANTIATE_TEST_SUITE_P(Windows, XcbFocusTest,
                         ::testing::Values(FocusCase{"ReleaseUpdateAndItsBoxes", &FocusCases::releaseUpdate},
                                           FocusCase{"Options", &FocusCases::options}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
