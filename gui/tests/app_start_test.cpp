/*
 * Runs the application object through start-up, opening and closing workspaces, hand-over from a
 * second copy, the About dialog and the help commands. A test prepares what start-up will meet,
 * such as a saved workspace or an absent server, calls start(), then acts through the main
 * window's actions and signals and checks the state of app. Message boxes, file questions and
 * dialogs are answered from expectations, which have to be queued before the step that raises
 * them. The hand-over tests also start a SingleInstance on the test's thread before other threads
 * act as further copies, so that thread must keep processing events while they wait.
 */
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <future>

#include "AppHarness.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using StartTest = AppFixture;

int subWindowCount(QrnApp& app) {
  return static_cast<int>(app.mainWindow()->mdiArea()->subWindowList().size());
}

TEST_F(StartTest, WithoutAFileTheMdiAreaStaysEmpty) {
  ASSERT_TRUE(start());
  EXPECT_EQ(subWindowCount(*app), 0);
  EXPECT_EQ(app->document(), nullptr);
  EXPECT_TRUE(app->mainWindow()->isVisible());
  EXPECT_FALSE(app->startupFailed());
}

TEST_F(StartTest, AWorkspaceArgumentOpensIt) {
  const QString path = savedWorkspace();
  ASSERT_TRUE(start(path));
  ASSERT_NE(app->document(), nullptr);
  EXPECT_NE(app->document()->workspace(), nullptr);
  EXPECT_EQ(subWindowCount(*app), 1);
  EXPECT_EQ(app->recentFiles().value(0), path);
  EXPECT_TRUE(app->mainWindow()->action(ID_FILE_SAVE)->isEnabled());
}

// The order of the two expected boxes matters: the general message comes first, then the one with
// the path and the system's reason on a second line. The failed open makes start() return false
// and leaves no document.
TEST_F(StartTest, AMissingFileEndsStartUpAfterTheFrameworksMessageAnd233NamingIt) {
  const QString missing = qstr(folder() / "missing.qrw");
  prompter.expectBox(QStringLiteral("Failed to open document."), MB_ICONERROR);
  prompter.expectBox(loadString(IDS_OPEN_FAILED) + "\n" + missing + ": No such file or directory",
                     MB_ICONERROR);
  EXPECT_FALSE(start(missing));
  EXPECT_EQ(app->document(), nullptr);
}

// start() still returns true here; the failure shows in startupFailed() and in the window being
// closed once events have been processed.
TEST_F(StartTest, WithoutAServerTheProgramShows183ClosesAndWritesOnlyTheFirstSwitch) {
  registerServer(false);
  prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  ASSERT_TRUE(start());
  EXPECT_TRUE(app->startupFailed());
  settle();
  EXPECT_FALSE(app->mainWindow()->isVisible());
  // A marker value: if the whole settings were written at the end, a key for this folder would
  // turn up in the profile read below.
  app->settings().workspaceDefaultDir = QStringLiteral("/never");
  finish();
  QSettings profile(qstr(profileFile()), QSettings::IniFormat);
  profile.beginGroup(loadString(IDS_SETTINGS_SECTION));
  // Comparing the complete key list, not just looking for one key, is what proves that nothing
  // else was written to the section.
  EXPECT_EQ(profile.childKeys(), QStringList{QStringLiteral("WarnAdvancedCMOS")});
}

// finish() ends the first run, so the second start() can only get these values from what was
// stored. The second run is given no file, so the single recent entry must come from the first.
TEST_F(StartTest, SettingsAndRecentFilesSurviveARestart) {
  const QString path = savedWorkspace();
  ASSERT_TRUE(start(path));
  ProfileSettings& settings = app->settings();
  settings.warnAdvancedCmos = 0;
  settings.warnThermal = 0;
  settings.biosDefaultDir = QStringLiteral("/b");
  settings.pellarDefaultDir = QStringLiteral("/p");
  settings.iniDefaultDir = QStringLiteral("/i");
  settings.jpegDefaultDir = QStringLiteral("/j");
  settings.workspaceDefaultDir = QStringLiteral("/w");
  settings.reportDefaultDir = QStringLiteral("/r");
  finish();
  ASSERT_TRUE(start());
  const ProfileSettings& read = app->settings();
  EXPECT_EQ(read.warnAdvancedCmos, 0);
  EXPECT_EQ(read.warnThermal, 0);
  EXPECT_EQ(read.biosDefaultDir, QStringLiteral("/b"));
  EXPECT_EQ(read.pellarDefaultDir, QStringLiteral("/p"));
  EXPECT_EQ(read.iniDefaultDir, QStringLiteral("/i"));
  EXPECT_EQ(read.jpegDefaultDir, QStringLiteral("/j"));
  EXPECT_EQ(read.workspaceDefaultDir, QStringLiteral("/w"));
  EXPECT_EQ(read.reportDefaultDir, QStringLiteral("/r"));
  EXPECT_EQ(app->recentFiles(), QStringList{path});
}

// The guard has to be First before the two threads start, or one of them could take the lock
// itself. The copy without a file is refused; the one with a path hands it over.
TEST_F(StartTest, ASecondCopysFileOpensInTheRunningCopy) {
  const QString path = savedWorkspace();
  SingleInstance guard;
  ASSERT_EQ(guard.start({}), SingleInstance::Start::First);
  ASSERT_TRUE(start());
  app->listenTo(guard);
  // The second copy blocks on the channel on its own thread while this one serves it.
  auto second = std::async(std::launch::async, [] { return SingleInstance().start(QString()); });
  auto handedOver = std::async(std::launch::async, [path] { return SingleInstance().start(path); });
  // qWaitFor processes this thread's events, which the guard needs to accept the connections and
  // answer them.
  EXPECT_TRUE(QTest::qWaitFor([&] { return app->document() != nullptr; }, 10000));
  EXPECT_EQ(second.get(), SingleInstance::Start::Refused);
  EXPECT_EQ(handedOver.get(), SingleInstance::Start::HandedOver);
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(app->document()->pathName(), path);
}

// The sequence is fixed step by step: the client connects, the test attaches its watchers, the
// client sends, the save question appears, the client gets its answer and leaves, and only then is
// the question answered with No, which lets the other workspace replace the modified one.
TEST_F(StartTest, AFileHandedOverWhileTheSaveQuestionWaitsOpensOnceItIsAnswered) {
  const QString current = savedWorkspace("current");
  const QString other = savedWorkspace("other");
  SingleInstance guard;
  ASSERT_EQ(guard.start({}), SingleInstance::Start::First);
  ASSERT_TRUE(start(current));
  app->listenTo(guard);
  // Without unsaved changes there would be no save question to hold the hand-over up.
  app->document()->setModified(true);
  // A client that connects and waits before it sends, as a file manager's launch may: it sends once
  // the running copy has taken the connection, so the command comes in a read of its own.
  std::promise<void> taken;
  auto client =
      std::async(std::launch::async, [channel = guard.channelPath(), other, sent = taken.get_future()] {
        QLocalSocket socket;
        socket.connectToServer(channel);
        // This thread runs no event loop, so the waitFor calls are what move the socket's data.
        // Any timeout makes the client return false, which the test checks at the end.
        if (!socket.waitForConnected(5000)) return false;
        if (sent.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return false;
        socket.write(SingleInstance::messageOf(SingleInstance::openCommand(other)));
        if (!socket.waitForBytesWritten(5000)) return false;
        // A stream may deliver the two-byte answer in pieces, so one readyRead is not enough to go
        // on.
        while (socket.bytesAvailable() < 2)
          if (!socket.waitForReadyRead(5000)) return false;
        return true;
      });
  // The user answers after the client has had its answer and gone.
  prompter.expectBoxAnsweredWhen(
      QStringLiteral("Save changes to current.qrw?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDNO, [&] {
        // A zero wait only polls, so asking this repeatedly never blocks the thread that has to
        // serve the client.
        return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready && noClientLeft(guard);
      });
  // The accepted socket must exist before it is looked up below, since front() on an empty list is
  // undefined.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !noClientLeft(guard); }, 10000)) << "the client never connected";
  // The running copy's end of the channel must not be freed while its read handler runs.
  QLocalSocket* end = guard.findChildren<QLocalSocket*>().front();
  bool readHandled = false;
  bool freedUnderReadHandler = false;
  QObject watch;  // destroyed before the flags it sets
  // Qt calls slots in the order they were connected, so this one runs after the handlers already
  // on the signal. If one of those freed the socket, destroyed would arrive with readHandled still
  // false.
  QObject::connect(end, &QLocalSocket::readyRead, &watch, [&] { readHandled = true; });
  QObject::connect(end, &QObject::destroyed, &watch, [&] { freedUnderReadHandler = !readHandled; });
  // Released only now, so the command cannot be read before both watchers are in place.
  taken.set_value();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return app->document() && app->document()->pathName() == other; }, 10000));
  EXPECT_TRUE(client.get());
  settle();
  EXPECT_FALSE(freedUnderReadHandler) << "the channel end was freed while its read handler ran";
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(app->document()->pathName(), other);
}

TEST_F(StartTest, ADroppedFileOpens) {
  const QString path = savedWorkspace();
  ASSERT_TRUE(start());
  // The signal is emitted directly, without a real drag. The document is checked right after, so
  // the open has to finish within the emit.
  emit app->mainWindow()->filesDropped({path});
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(app->document()->pathName(), path);
}

TEST_F(StartTest, OpenAsksForAFileInTheWorkspaceFolder) {
  const QString path = savedWorkspace();
  ASSERT_TRUE(start());
  // Set after start-up, so the file question must take its folder from the current settings when
  // the command runs.
  app->settings().workspaceDefaultDir = qstr(folder());
  prompter.expectOpenFile(path);
  app->mainWindow()->action(ID_FILE_OPEN)->trigger();
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(prompter.asked().back().initialFolder, qstr(folder()));
}

// Cancelling the save question is not a failed open, so the entry stays; a file that is gone makes
// the open fail, and the entry is removed.
TEST_F(StartTest, ARecentEntryGoesOnlyWhenItsOpenFailed) {
  const QString path = savedWorkspace();
  ASSERT_TRUE(start(path));
  app->document()->setModified(true);
  prompter.expectBox(QStringLiteral("Save changes to saved.qrw?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                     IDCANCEL);
  emit app->mainWindow()->recentFileChosen(path);
  EXPECT_EQ(app->recentFiles(), QStringList{path});

  // Clears the flag so that the second choice reaches the open itself without another save
  // question.
  app->document()->setModified(false);
  std::filesystem::remove(path.toStdString());
  prompter.expectBox(QStringLiteral("Failed to open document."), MB_ICONERROR);
  prompter.expectBox(loadString(IDS_OPEN_FAILED) + "\n" + path + ": No such file or directory", MB_ICONERROR);
  emit app->mainWindow()->recentFileChosen(path);
  EXPECT_TRUE(app->recentFiles().isEmpty());
}

// One row of the About test: what is installed, then what the dialog should show. An absent
// packageVersion means none is set, and name becomes part of the test's name, so it may hold only
// letters and digits.
struct AboutCase {
  const char* name;
  std::optional<QString> packageVersion;
  bool engineRegistered;
  QString shownPackage;
  bool engineUnavailable;
};

class AboutTest : public AppFixture, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutTest, ShowsTheVersions) {
  const AboutCase& about = GetParam();
  setPackageVersion(about.packageVersion);
  ASSERT_TRUE(start());
  // Changed after start-up on purpose: the dialog has to show the engine's state as it is when
  // opened.
  registerEngine(about.engineRegistered);
  QString package, server, engine, support;
  // The texts are copied out while the dialog is open, and the returned code ends it. The checks
  // follow once the command has returned.
  dialogs.expectDialog(QStringLiteral("qrn::gui::AboutDialog"), [&](QDialog& dialog) {
    package = dialog.findChild<QLineEdit*>(QStringLiteral("1067"))->text();
    server = dialog.findChild<QLineEdit*>(QStringLiteral("1065"))->text();
    engine = dialog.findChild<QLineEdit*>(QStringLiteral("1127"))->text();
    support = dialog.findChild<QPlainTextEdit*>(QStringLiteral("1129"))->toPlainText();
    return static_cast<int>(QDialog::Accepted);
  });
  app->mainWindow()->action(ID_APP_ABOUT)->trigger();
  EXPECT_EQ(package, about.shownPackage);
  EXPECT_FALSE(server.isEmpty());
  if (about.engineUnavailable)
    EXPECT_EQ(engine, loadString(IDS_UNAVAILABLE));
  else
    EXPECT_NE(engine, loadString(IDS_UNAVAILABLE));
  // The string resource has CR LF line ends, while QPlainTextEdit returns plain LF, so the
  // expected text is converted first.
  EXPECT_EQ(support, loadString(IDS_SUPPORT_TEXT).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The two sides of the length limit: 24 characters are shown whole, while 25 give an empty field,
// not a shortened version.
const QString k24 = QStringLiteral("123456789012345678901234");
const QString k25 = QStringLiteral("1234567890123456789012345");

INSTANTIATE_TEST_SUITE_P(
    Versions, AboutTest,
    ::testing::Values(AboutCase{"Package24", k24, true, k24, false},
                      AboutCase{"Package25IsEmpty", k25, true, QString(), false},
                      AboutCase{"NoPackageVersion", std::nullopt, true, QString(), false},
                      AboutCase{"NoEngine", QStringLiteral("1.0"), false, QStringLiteral("1.0"), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

using namespace qrn::gui;

// Checks the three commands that need a workspace before opening, while open and after closing, so
// a state that is not refreshed in either direction is caught.
TEST_F(StartTest, WorkspaceCommandsFollowTheOpenWorkspace) {
  const QString path = savedWorkspace();
  ASSERT_TRUE(start());
  MainWindow& window = *app->mainWindow();
  for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS})
    EXPECT_FALSE(window.action(id)->isEnabled()) << id;
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_APP_ABOUT, ID_HELP_TOPICS})
    EXPECT_TRUE(window.action(id)->isEnabled()) << id;
  ASSERT_TRUE(app->openDocumentFile(path));
  for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS})
    EXPECT_TRUE(window.action(id)->isEnabled()) << id;
  window.action(ID_FILE_CLOSE)->trigger();
  EXPECT_EQ(app->document(), nullptr);
  for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS})
    EXPECT_FALSE(window.action(id)->isEnabled()) << id;
}

TEST_F(StartTest, HelpTopicsWithoutAWorkspaceShowsTheGeneralTopic) {
  ASSERT_TRUE(start());
  app->mainWindow()->action(ID_HELP_TOPICS)->trigger();
  app->mainWindow()->action(ID_HELP_FEEDBACK)->trigger();
  // Comparing the whole vector checks the order as well, and that neither command asked for a
  // topic twice.
  EXPECT_EQ(help.topics, (std::vector<int>{HELP_CONTEXT_GENERAL, HELP_CONTEXT_FEEDBACK}));
}

}  // namespace
}  // namespace gui_test
