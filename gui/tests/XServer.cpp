#include "XServer.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gui_test {

bool onXServer() {
  const char* value = std::getenv("QRN_TEST_ON_X_SERVER");
  return value && std::strcmp(value, "1") == 0;
}

void requireXServer() {
  ASSERT_TRUE(onXServer()) << "this program's tests need an X server: run them with ctest, or as "
                              "testing/run-on-x-server <program>";
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void sendKeys(const QString& keys) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
  ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool is missing (scripts/install-deps installs it)";
  ASSERT_TRUE(xdotool.waitForFinished());
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

void pressKeys(const QString& keys) {
  sendKeys(keys);
  // The key events travel through the X server; let them arrive.
  QTest::qWait(100);
}

void movePointer(QWidget& widget, QPoint point) {
  QCursor::setPos(widget.mapToGlobal(point));
  QTest::qWait(50);
}

bool waitUntilActive(QWidget& window, int timeoutMs) {
  return QTest::qWaitFor([&window] { return window.isActiveWindow(); }, timeoutMs);
}

ModalAnswers::ModalAnswers() {
  poll_.setInterval(20);
  connect(&poll_, &QTimer::timeout, this, &ModalAnswers::answerShownModal);
  poll_.start();
  deadline_.setSingleShot(true);
  deadline_.setInterval(20000);
  connect(&deadline_, &QTimer::timeout, this, &ModalAnswers::closeModals);
}

void ModalAnswers::closeModals() {
  if (!QApplication::activeModalWidget()) return;
  ADD_FAILURE() << "modal windows left open; " << steps_.size() << " steps not taken";
  steps_.clear();
  for (int left = 10; left > 0; --left) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->hide();
  }
}

ModalAnswers::~ModalAnswers() {
  poll_.stop();
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " modal windows expected never showed";
}

void ModalAnswers::then(Step step) { steps_.push_back(std::move(step)); }

void ModalAnswers::thenPress(const QString& keys) {
  then([keys](QWidget&) { sendKeys(keys); });
}

void ModalAnswers::answerShownModal() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && !deadline_.isActive()) deadline_.start();
  if (steps_.empty() || !modal || !modal->isActiveWindow()) return;
  if (std::any_of(answered_.begin(), answered_.end(), [modal](const QPointer<QWidget>& w) { return w == modal; }))
    return;
  answered_.emplace_back(modal);
  // Queued: a step that opens the next modal window runs its event loop
  // outside this timer's call, so the next one is answered too.
  QMetaObject::invokeMethod(
      this, [step = std::move(steps_.front()), shown = QPointer<QWidget>(modal)] {
        if (shown) step(*shown);
      },
      Qt::QueuedConnection);
  steps_.pop_front();
}

}  // namespace gui_test
