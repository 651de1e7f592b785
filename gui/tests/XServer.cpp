/*
 * Drives GUI tests through a real X server: keys and clicks go out through the xdotool program,
 * and each effect is awaited in Qt's event loop. Waiting matters because the server and the window
 * manager act on their own time, so a window counts as ready once both Qt and the X server say
 * that it has the focus. ModalAnswers builds on that check: a timer looks for the active modal
 * window and hands it the next queued step once the keyboard is there.
 */
#include "XServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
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

// A failed ASSERT leaves just this function, so callers must check for fatal failures themselves,
// as OnXServer does with ASSERT_NO_FATAL_FAILURE.
void requireXServer() {
  ASSERT_TRUE(onXServer()) << "this program's tests need an X server: run them with ctest, or as "
                              "testing/run-on-x-server <program>";
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

::testing::AssertionResult waitFor(const std::function<bool()>& condition, const char* what, int timeoutMs) {
  if (QTest::qWaitFor(condition, timeoutMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << what;
}

namespace {

// Blocks without running the application's event loop. When it returns the X server has been sent
// the input, but the application handles it later, once its loop runs again.
void runXdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool is missing (scripts/install-deps installs it)";
  ASSERT_TRUE(xdotool.waitForFinished(kWindowSystemTimeoutMs))
      << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString();
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

}  // namespace

void pressKeys(const QString& keys) {
  runXdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void pressKeysAsTheyAre(const QString& keys) { runXdotool({QStringLiteral("key"), keys}); }

void typeText(const QString& text) {
  // The "--" ends xdotool's options, so a text that begins with a dash is typed and not read as an
  // option.
  runXdotool({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--"), text});
}

namespace {

// Sees the pointer events the application has, to tell when one reached a point.
class PointerWatch : public QObject {
 public:
  // A filter on the application object sees events for all its objects in this thread, so it
  // doesn't matter which widget the move is delivered to.
  explicit PointerWatch(QPoint global) : global_(global) { qApp->installEventFilter(this); }
  ~PointerWatch() override { qApp->removeEventFilter(this); }
  bool arrived() const { return arrived_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (auto* pointer = dynamic_cast<QSinglePointEvent*>(event);
        pointer && pointer->globalPosition().toPoint() == global_)
      arrived_ = true;
    // The event is only looked at; true would keep it from its receiver.
    return false;
  }

 private:
  QPoint global_;
  bool arrived_ = false;
};

}  // namespace

void movePointer(QWidget& widget, QPoint point) {
  const QPoint global = widget.mapToGlobal(point);
  // A pointer that is already there causes no move event, and the wait below would run out.
  if (QCursor::pos() == global) return;
  // Installed before the move, so that its event can't slip by unseen.
  PointerWatch watch(global);
  QCursor::setPos(global);
  // Off the program's windows it has only the leave, which carries no point.
  if (!QApplication::topLevelAt(global))
    EXPECT_TRUE(waitFor([global] { return QCursor::pos() == global; }, "the pointer to move"));
  else
    EXPECT_TRUE(waitFor([&watch] { return watch.arrived(); }, "the pointer's move to arrive"));
}

void clickAt(QWidget& widget, QPoint point, int count) {
  movePointer(widget, point);
  runXdotool(
      {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("1")});
}

namespace {

// The X window with the keyboard focus, as the X server has it: Qt may take a
// window as active before the server has moved the focus, and keys sent then are lost.
WId focusedXWindow() {
  // Answers 0 on failure instead of failing the test, since it is polled: the next try may
  // succeed. The -f option makes xdotool report the focused window even if it doesn't take it for
  // a top-level one.
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
  if (!xdotool.waitForFinished(kWindowSystemTimeoutMs) || xdotool.exitCode() != 0) return 0;
  return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

bool hasKeyboard(QWidget& window) {
  return window.isActiveWindow() && focusedXWindow() == window.window()->winId();
}

}  // namespace

OtherProgramWindow::~OtherProgramWindow() {
  if (program_.state() == QProcess::NotRunning) return;
  program_.kill();
  program_.waitForFinished(kWindowSystemTimeoutMs);
}

// The check against 0 is needed because focusedXWindow answers 0 on failure, which would otherwise
// match a window that was never found.
bool OtherProgramWindow::hasKeyboard() const { return window_ != 0 && focusedXWindow() == window_; }

::testing::AssertionResult OtherProgramWindow::takeKeyboard() {
  // The process ID keeps test programs that run at the same time from finding each other's window.
  const QString name = QStringLiteral("qrn-other-%1").arg(QCoreApplication::applicationPid());
  // Once started, the program and its window ID are kept, and later calls go straight to the
  // activation.
  if (program_.state() == QProcess::NotRunning) {
    program_.start(QStringLiteral("xmessage"),
                   {QStringLiteral("-name"), name, QStringLiteral("-geometry"),
                    QStringLiteral("240x80+900+800"), QStringLiteral("Elsewhere")});
    if (!program_.waitForStarted())
      return ::testing::AssertionFailure() << "xmessage is missing (scripts/install-deps installs it)";
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--classname"), name});
    if (!search.waitForFinished(kWindowSystemTimeoutMs) || search.exitCode() != 0)
      return ::testing::AssertionFailure() << "the other program's window never showed";
    // The search prints one ID per line; the first is taken, and empty output gives 0.
    window_ = search.readAllStandardOutput().split('\n').value(0).trimmed().toULongLong();
  }
  QProcess activate;
  activate.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window_)});
  if (!activate.waitForFinished(kWindowSystemTimeoutMs) || activate.exitCode() != 0)
    return ::testing::AssertionFailure() << "xdotool windowactivate " << window_;
  return waitFor([this] { return hasKeyboard(); }, "the other program's window to have the keyboard");
}

::testing::AssertionResult waitUntilActive(QWidget& window) {
  return waitFor([&window] { return hasKeyboard(window); }, "the window to be active with the keyboard");
}

// The timers also fire in the nested loop of a modal dialog, which is what lets a step run while
// exec() blocks the test. The deadline, 2 * 30000 ms, is one minute; it isn't started until a
// modal window is seen.
ModalAnswers::ModalAnswers() {
  poll_.setInterval(20);
  connect(&poll_, &QTimer::timeout, this, &ModalAnswers::answerShownModal);
  poll_.start();
  deadline_.setSingleShot(true);
  deadline_.setInterval(2 * kWindowSystemTimeoutMs);
  connect(&deadline_, &QTimer::timeout, this, &ModalAnswers::closeModals);
}

void ModalAnswers::closeModals() {
  if (!QApplication::activeModalWidget()) return;
  ADD_FAILURE() << "modal windows left open; " << steps_.size() << " steps not taken";
  // Dropped first, so that the poll doesn't spend them on the windows being closed.
  steps_.clear();
  // Closing one modal window may uncover or open another; the bound of ten keeps a window that
  // won't close from looping forever.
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
  then([keys](QWidget&) { pressKeys(keys); });
}

bool ModalAnswers::allAnswered() const { return steps_.empty() && !QApplication::activeModalWidget(); }

void ModalAnswers::answerShownModal() {
  QWidget* modal = QApplication::activeModalWidget();
  // Starts even with no steps queued, so an unexpected modal window is closed too instead of
  // blocking the test.
  if (modal && !deadline_.isActive()) deadline_.start();
  if (steps_.empty() || !modal) return;
  // An answered window stays the active modal one until its step has run and closed it; without
  // this check the next tick would spend another step on it. QPointer turns null when a window is
  // deleted, so a new one at the same address isn't mistaken for it.
  if (std::any_of(answered_.begin(), answered_.end(),
                  [modal](const QPointer<QWidget>& w) { return w == modal; }))
    return;
  // Not ready yet: the step stays queued and the next tick tries again.
  if (!hasKeyboard(*modal)) return;
  answered_.emplace_back(modal);
  deadline_.start();  // each window has its own while
  // Queued: a step that opens the next modal window runs its event loop
  // outside this timer's call, so the next one is answered too.
  QMetaObject::invokeMethod(
      this,
      [step = std::move(steps_.front()), shown = QPointer<QWidget>(modal)] {
        // The window may have gone before the queued call runs; the step is then skipped.
        if (shown) step(*shown);
      },
      Qt::QueuedConnection);
  steps_.pop_front();
}

}  // namespace gui_test
