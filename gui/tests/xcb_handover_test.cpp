// A file handed over by a second copy while a real box is up: the client
// connects, waits, sends the open, takes its answer and goes while the save
// question waits; once it is answered, the handed-over file opens. The box's
// event loop must not free the channel end under its read handler: the
// sanitizer cannot see that use of freed memory inside Qt's own code (it keeps
// freed memory aside), so the test watches for the free itself. A file that
// the program's second copy hands over while a dialog is open waits for it to
// close.

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <future>

#include "AppHarness.h"
#include "XServer.h"
#include "gui/app/QrnApp.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/QtPrompter.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

class XcbHandOverTest : public OnXServer<AppFixture> {
 protected:
  void SetUp() override {
    OnXServer<AppFixture>::SetUp();
    boxes = &realBoxes;
  }

  QtPrompter realBoxes;
  QtDialogRunner realDialogs;
};

// The program started again on `path` in a process of its own, as a file manager starts it: it
// finds the running copy through the test's runtime folder and hands the file over. Answers its
// exit code (0: handed over), or -1 when it did not end by itself.
int secondCopyOfTheProgram(const QString& path) {
  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(environment);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(QRN_GUI_PROGRAM), {path});
  if (!waitFor([&] { return second.state() == QProcess::NotRunning; }, "the second copy to end")) {
    second.kill();
    second.waitForFinished();
    return -1;
  }
  return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

// As a launching file manager may: connect, wait, send the open, read the answer, disconnect.
bool handOverSlowly(const QString& channel, const QString& path, std::future<void> watched) {
  QLocalSocket socket;
  socket.connectToServer(channel);
  if (!socket.waitForConnected(kWindowSystemTimeoutMs)) return false;
  // Sends once the running copy has taken the connection: the command comes in a read of its own.
  if (watched.wait_for(std::chrono::milliseconds(kWindowSystemTimeoutMs)) != std::future_status::ready)
    return false;
  socket.write(SingleInstance::messageOf(SingleInstance::openCommand(path)));
  if (!socket.waitForBytesWritten(kWindowSystemTimeoutMs)) return false;
  while (socket.bytesAvailable() < 2)
    if (!socket.waitForReadyRead(kWindowSystemTimeoutMs)) return false;
  socket.disconnectFromServer();
  return true;
}

TEST_F(XcbHandOverTest, AFileHandedOverWhileTheSaveQuestionIsUpOpensOnceItIsAnswered) {
  const QString current = savedWorkspace("current");
  const QString other = savedWorkspace("other");
  SingleInstance guard(QStringLiteral("qrn-handover-test-%1").arg(QCoreApplication::applicationPid()));
  ASSERT_EQ(guard.start({}), SingleInstance::Start::First);
  ASSERT_TRUE(start(current));
  app->listenTo(guard);
  app->mainWindow()->show();
  app->document()->setModified(true);

  std::promise<void> watching;
  auto client =
      std::async(std::launch::async, handOverSlowly, guard.channelPath(), other, watching.get_future());
  // The running copy's end of the channel: whether it was freed before its read handler returned.
  ASSERT_TRUE(
      waitFor([&] { return guard.findChildren<QLocalSocket*>().size() == 1; }, "the client to connect"));
  QLocalSocket* end = guard.findChildren<QLocalSocket*>().front();
  bool readHandled = false;
  bool freedUnderReadHandler = false;
  QObject::connect(end, &QLocalSocket::readyRead, [&] { readHandled = true; });
  QObject::connect(end, &QObject::destroyed, [&] { freedUnderReadHandler = !readHandled; });
  watching.set_value();
  {
    ModalAnswers answers;
    // Answered No only once the client has gone and its channel end is freed.
    answers.then([&](QWidget& modal) {
      auto& box = dynamic_cast<QMessageBox&>(modal);
      EXPECT_EQ(box.text(), QStringLiteral("Save changes to current.qrw?"));
      EXPECT_TRUE(
          waitFor([&] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                  "the client to have its answer"));
      EXPECT_TRUE(waitFor([&] { return guard.findChildren<QLocalSocket*>().isEmpty(); },
                          "the channel end of the gone client to be freed"));
      box.button(QMessageBox::No)->click();
    });
    EXPECT_TRUE(waitFor([&] { return app->document() && app->document()->pathName() == other; },
                        "the handed-over file to open"));
  }
  EXPECT_TRUE(client.get());
  settle();
  EXPECT_FALSE(freedUnderReadHandler) << "the channel end was freed while its read handler ran";
  ASSERT_NE(app->document(), nullptr);
  EXPECT_EQ(app->document()->pathName(), other);
  EXPECT_FALSE(app->document()->isModified());
}

TEST_F(XcbHandOverTest, AFileHandedOverByAnotherProcessWhileADialogIsOpenOpensOnceItCloses) {
  dialogRunner = &realDialogs;
  const QString current = savedWorkspace("current");
  const QString other = savedWorkspace("other");
  SingleInstance guard;
  ASSERT_EQ(guard.start({}), SingleInstance::Start::First);
  ASSERT_TRUE(start(current));
  app->listenTo(guard);
  app->mainWindow()->show();
  ASSERT_TRUE(waitUntilActive(*app->mainWindow()));

  int handedOver = -1;
  QString openUnderTheDialog;
  {
    ModalAnswers answers;
    answers.then([&](QWidget&) {
      handedOver = secondCopyOfTheProgram(other);
      settle();  // what the channel brought has been passed on
      openUnderTheDialog = app->document() ? app->document()->pathName() : QString();
      pressKeys(QStringLiteral("Return"));
    });
    app->mainWindow()->action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(waitFor([&] { return answers.allAnswered(); }, "the About box to be answered and closed"));
  }
  EXPECT_EQ(handedOver, 0) << "the second copy did not hand the file over";
  EXPECT_EQ(openUnderTheDialog, current) << "nothing opens while the dialog is open";
  EXPECT_TRUE(waitFor([&] { return app->document() && app->document()->pathName() == other; },
                      "the handed-over file to open"));
}

}  // namespace
}  // namespace gui_test
