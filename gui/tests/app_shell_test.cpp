/*
 * Tests the application's shell from start to exit: the single-instance channel, shortcuts, help,
 * window titles and the ways a close can fail. Each test starts the application through the
 * fixture and tells the prompter which boxes and file dialogs to expect before it triggers the
 * command that shows them. The failing closes run on a decorated server whose calls are counted,
 * which shows that a failed CloseWorkspace isn't tried again. Work that the application posts for
 * later takes effect in settle(), so checks on closing come after it.
 */
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <ostream>

#include "AppHarness.h"
#include "ServerDecorator.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;

// Common ground for the tests below: it makes paths of an exact length and starts the application
// on a server that fails to close.
class ShellTest : public AppFixture {
 protected:
  // A copy of `workspace` at a path that makes its open command exactly `length` characters long.
  QString copyForCommandOfLength(const QString& workspace, qsizetype length) {
    QString path = qstr(folder());
    // What is still to come: "/" and the file name, after as many folders as it takes.
    qsizetype rest = length - SingleInstance::openCommand({}).size() - path.size();
    // Each round adds "/" and 100 letters, 101 characters, and leaves 100 to 200 for the last
    // piece, so no single name grows past common file name limits. A rest of 450 goes to 349, 248
    // and then 147.
    while (rest > 200) {
      path += QLatin1Char('/') + QString(100, QLatin1Char('d'));
      rest -= 101;
    }
    fs::create_directories(path.toStdString());
    // The slash and ".qrw" take 5 characters, so rest - 5 letters fill the length exactly: for
    // 147, 1 + 142 + 4.
    path += QLatin1Char('/') + QString(rest - 5, QLatin1Char('w')) + QStringLiteral(".qrw");
    fs::copy_file(workspace.toStdString(), path.toStdString());
    return path;
  }

  // The application on a server whose CloseWorkspace fails, holding a saved workspace.
  void startOverFailingClose() {
    ASSERT_TRUE(start());
    // The server has to be replaced before the workspace is opened, so that the workspace belongs
    // to the failing one.
    app->useServer(decorateServer(app->server(), ServerFaults{E_FAIL, {}, false, {}, S_OK}, calls));
    ASSERT_TRUE(app->openDocumentFile(savedWorkspace()));
  }

  // Shared with the decorated server, which counts into it; tests read the counts here.
  std::shared_ptr<ServerCalls> calls = std::make_shared<ServerCalls>();
};

TEST_F(ShellTest, TheRunningCopyOpensA519CharacterCommandAndDropsA520CharacterOneUnanswered) {
  const QString workspace = savedWorkspace();
  SingleInstance guard;
  // The channel must be held by this copy before the application can listen on it and the second
  // copy can send.
  ASSERT_EQ(guard.start({}), SingleInstance::Start::First);
  ASSERT_TRUE(start());
  app->listenTo(guard);
  const struct {
    qsizetype length;
    bool answered;
  } cases[] = {{519, true}, {520, false}};
  // The order matters: the 519-character path is opened first and is still the open document when
  // the 520-character command is dropped, so the last check then compares two different paths.
  for (const auto& c : cases) {
    const QString path = copyForCommandOfLength(workspace, c.length);
    const QString command = SingleInstance::openCommand(path);
    // Proves the arithmetic of copyForCommandOfLength, without which the limit would be tested at
    // the wrong length.
    ASSERT_EQ(command.size(), c.length);
    // The second copy waits on the channel on its own thread while this one serves it.
    auto answered = std::async(std::launch::async,
                               [&] { return SingleInstance::send(guard.channelPath(), command, 2000); });
    // Polled from the event loop rather than fetched with get(), which would block the very thread
    // that has to serve the channel.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_EQ(answered.get(), c.answered) << c.length;
    // The next round starts with no connection left over from this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return noClientLeft(guard); }, 10000)) << c.length;
    ASSERT_NE(app->document(), nullptr) << c.length;
    EXPECT_EQ(app->document()->pathName() == path, c.answered) << c.length;
  }
}

TEST_F(ShellTest, F1InTheWorkspaceWindowAsksForTheGeneralTopicWhileNoPaneIsShown) {
  ASSERT_TRUE(start(savedWorkspace()));
  MainWindow& window = *app->mainWindow();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_F1);
  EXPECT_EQ(help.topics, std::vector<int>{HELP_CONTEXT_GENERAL});
}

TEST_F(ShellTest, CtrlNCtrlSCtrlWAndCtrlOCreateSaveCloseAndOpenAWorkspace) {
  ASSERT_TRUE(start());
  MainWindow& window = *app->mainWindow();
  // Each key goes to the active main window, as a user's would after a dialog has closed.
  const auto press = [&window](Qt::Key key) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, Qt::ControlModifier);
  };
  window.show();
  // Queues the answers for the New dialog that Ctrl+N brings up, so it has to come before the key.
  // The save and open expectations below work the same way.
  newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
  press(Qt::Key_N);
  ASSERT_NE(app->document(), nullptr);
  ASSERT_NE(app->document()->workspace(), nullptr);

  const QString saved = qstr(folder() / "keys.qrw");
  prompter.expectSaveFile(saved);
  press(Qt::Key_S);
  EXPECT_TRUE(fs::exists(saved.toStdString()));
  EXPECT_EQ(app->document()->pathName(), saved);

  // Keeps Ctrl+W from asking whether to save, a box this test doesn't expect.
  app->document()->setModified(false);
  press(Qt::Key_W);
  EXPECT_EQ(app->document(), nullptr);

  prompter.expectOpenFile(saved);
  press(Qt::Key_O);
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(app->document()->pathName(), saved);
}

// The handler counts its own calls while the fixture's help records the application's topics.
// After the close the count must stay at 1 and the general topic must appear, which shows that the
// command changed hands.
TEST_F(ShellTest, HelpTopicsTakenOverByTheWorkspaceComesBackToTheApplicationWhenItCloses) {
  ASSERT_TRUE(start(savedWorkspace()));
  MainWindow& window = *app->mainWindow();
  int workspaceTopics = 0;
  window.setWorkspaceCommandHandler(ID_HELP_TOPICS, [&workspaceTopics] { ++workspaceTopics; });
  window.action(ID_HELP_TOPICS)->trigger();
  EXPECT_EQ(workspaceTopics, 1);
  window.action(ID_FILE_CLOSE)->trigger();
  ASSERT_EQ(app->document(), nullptr);
  EXPECT_TRUE(window.action(ID_HELP_TOPICS)->isEnabled());
  window.action(ID_HELP_TOPICS)->trigger();
  EXPECT_EQ(workspaceTopics, 1);
  EXPECT_EQ(help.topics, std::vector<int>{HELP_CONTEXT_GENERAL});
}

// The main title puts the document's name in brackets while the workspace window is maximized and
// drops them when it is restored. Setting the modified flag changes nothing in it.
TEST_F(ShellTest, TitlesAreTheFrameworksWithTheDocumentsTitleAndNoModifiedMark) {
  ASSERT_TRUE(start());
  MainWindow& window = *app->mainWindow();
  const QString name = loadString(IDS_APP_NAME);
  newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(app->fileNew());
  QMdiSubWindow* workspaceWindow = window.mdiArea()->subWindowList().value(0);
  ASSERT_NE(workspaceWindow, nullptr);
  EXPECT_EQ(workspaceWindow->windowTitle(), QStringLiteral("Untitled1"));
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - [Untitled1]"));
  app->document()->setModified(true);
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - [Untitled1]"));
  workspaceWindow->showNormal();
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - Untitled1"));
  workspaceWindow->showMaximized();
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - [Untitled1]"));

  prompter.expectSaveFile(qstr(folder() / "chosen.qrw"));
  window.action(ID_FILE_SAVE_AS)->trigger();
  EXPECT_EQ(workspaceWindow->windowTitle(), QStringLiteral("chosen.qrw"));
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - [chosen.qrw]"));

  // The close would otherwise ask about saving before the title could be checked.
  app->document()->setModified(false);
  window.action(ID_FILE_CLOSE)->trigger();
  EXPECT_EQ(window.windowTitle(), name);
  newFrom(release(Release::Plain, "second"), SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(app->fileNew());
  // The count of untitled documents goes on for the whole run: the first was saved under another
  // name and closed, yet its number isn't used again.
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - [Untitled2]"));
}

// These two stand in the `command` field for closing a window directly; the test compares them
// first, and any other value is triggered as a menu command.
constexpr int kCloseMainWindow = 0;
constexpr int kCloseWorkspaceWindow = -1;

struct CloseFailureCase {
  const char* name;
  int command;  // or one of the windows is closed
};

class CloseFailureTest : public ShellTest, public ::testing::WithParamInterface<CloseFailureCase> {};

TEST_P(CloseFailureTest, Shows148AndTheProgramCloses) {
  startOverFailingClose();
  // Opening another file asks for its name before the current workspace is closed, so this path
  // alone needs an answer from the file dialog.
  if (GetParam().command == ID_FILE_OPEN) prompter.expectOpenFile(savedWorkspace("other"));
  prompter.expectBox(loadString(IDS_CLOSE_WORKSPACE_FAILED), MB_ICONERROR);
  if (GetParam().command == kCloseMainWindow)
    app->mainWindow()->close();
  else if (GetParam().command == kCloseWorkspaceWindow)
    app->childFrame()->parentWidget()->close();
  else
    app->mainWindow()->action(GetParam().command)->trigger();
  settle();
  // Counted here and again after finish(): the shutdown that follows a failed close must not call
  // the server a second time.
  EXPECT_EQ(calls->closeWorkspace, 1);
  EXPECT_FALSE(app->mainWindow()->isVisible());
  // The document is left without its workspace until the program has gone.
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(app->document()->workspace(), nullptr);
  finish();
  EXPECT_EQ(calls->closeWorkspace, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, CloseFailureTest,
                         ::testing::Values(CloseFailureCase{"CloseWorkspace", ID_FILE_CLOSE},
                                           CloseFailureCase{"OpenAnother", ID_FILE_OPEN},
                                           CloseFailureCase{"MainWindow", kCloseMainWindow},
                                           CloseFailureCase{"WorkspaceWindow", kCloseWorkspaceWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

// The question was answered before the close failed: the close after 148 asks nothing more.
struct AnsweredCloseCase {
  const char* name;
  bool afterError;  // the close follows a 183, or it is the user's
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it, the
// struct's raw bytes would be shown.
void PrintTo(const AnsweredCloseCase& c, std::ostream* out) { *out << c.name; }

class AnsweredCloseTest : public ShellTest, public ::testing::WithParamInterface<AnsweredCloseCase> {};

// The document is modified, so the close asks about saving and gets No. One question is expected,
// and the shutdown that follows the failed close must not bring up another.
TEST_P(AnsweredCloseTest, NoThenAFailedCloseShows148AndTheProgramClosesWithoutAskingAgain) {
  startOverFailingClose();
  app->document()->setModified(true);
  // Closing after an error shows this box ahead of the question; the user's own close goes
  // straight to the question.
  if (GetParam().afterError) prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  prompter.expectBox(QStringLiteral("Save changes to saved.qrw?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDNO);
  prompter.expectBox(loadString(IDS_CLOSE_WORKSPACE_FAILED), MB_ICONERROR);
  if (GetParam().afterError)
    app->closeAfterError();
  else
    app->mainWindow()->close();
  settle();
  // Checked before finish(), so all boxes must have come up by the time the window is hidden, not
  // during the shutdown.
  prompter.verifyAllAsked();
  EXPECT_FALSE(app->mainWindow()->isVisible());
  EXPECT_EQ(calls->closeWorkspace, 1);
  finish();
  EXPECT_EQ(calls->closeWorkspace, 1);
}

INSTANTIATE_TEST_SUITE_P(Closes, AnsweredCloseTest,
                         ::testing::Values(AnsweredCloseCase{"UsersClose", false},
                                           AnsweredCloseCase{"AfterAnError", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The error box appears at once, but the close itself waits until the About dialog has returned.
// The cancelled question then leaves the program open with its document still modified.
TEST_F(ShellTest, ACloseAfterAnErrorInADialogAsksOnlyOnceTheDialogHasClosed) {
  ASSERT_TRUE(start(savedWorkspace()));
  app->document()->setModified(true);
  prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  dialogs.expectDialog(QStringLiteral("qrn::gui::AboutDialog"), [this](QDialog& dialog) {
    app->closeAfterError(&dialog);
    // The event loop runs under the dialog, as it would in its own loop: nothing closes yet.
    settle();
    // One box so far is the error's; a second would mean that the save question came up under the
    // dialog.
    EXPECT_EQ(prompter.boxTexts().size(), 1u);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    return QDialog::Accepted;
  });
  app->mainWindow()->action(ID_APP_ABOUT)->trigger();
  // Expected only now, after trigger() has returned and the dialog is gone, so that a question
  // asked any earlier would find no answer waiting.
  prompter.expectBox(QStringLiteral("Save changes to saved.qrw?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                     IDCANCEL);
  settle();
  prompter.verifyAllAsked();
  EXPECT_TRUE(app->mainWindow()->isVisible());
  ASSERT_NE(app->document(), nullptr);
  EXPECT_TRUE(app->document()->isModified());
}

// Covers the time between a failed close and the shutdown it posts, when the document still exists
// but its workspace is null. View updates, a selection and a modified check must all cope with
// that.
TEST_F(ShellTest, ADocumentLeftWithoutItsWorkspaceTakesTheViewsCommandsWithoutCrashing) {
  startOverFailingClose();
  // Kept to show that the failed close leaves the same document object in place and doesn't
  // replace it.
  QrnDoc* document = app->document();
  prompter.expectBox(loadString(IDS_CLOSE_WORKSPACE_FAILED), MB_ICONERROR);
  app->mainWindow()->action(ID_FILE_CLOSE)->trigger();
  ASSERT_EQ(app->document(), document);
  // Before the posted close runs, the views and the document are asked again.
  for (int hint : {QrnDoc::SelectionChanged, QrnDoc::RebuildTree, QrnDoc::FocusRightView, QrnDoc::FocusTree})
    document->updateAllViews(hint);
  document->selectItem(nullptr);
  app->updateModifiedFromWorkspace();
  EXPECT_FALSE(document->isModified());
  settle();
  finish();
  // Neither the view updates nor the shutdown may lead to another call on the server.
  EXPECT_EQ(calls->closeWorkspace, 1);
}

}  // namespace
}  // namespace gui_test
