#pragma once
// GUI tests of what only a real window system does (shortcuts, tips, focus
// after boxes). Such a program is made with qrn_add_gtest(<name> XCB ...):
// each of its tests then runs on the xcb platform under its own Xvfb and
// openbox (testing/run-on-x-server). Its fixtures derive from
// OnXServer<Fixture>, which fails every test when the program is not there.
// Keys go through the X server (xdotool), the pointer moves by QCursor::setPos,
// and real modal boxes and dialogs are answered as they show. On a loaded
// machine the window system takes its time: tests wait for what they expect,
// never for a fixed while, unless the while is itself what a test shows (a tip
// that stays up for a second), and its comment says so.

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace gui_test {

// True in a program run by testing/run-on-x-server.
bool onXServer();
// Fails the test unless the application is on xcb under testing/run-on-x-server.
void requireXServer();

// How long a wait for the window system may take before the test fails: it
// only runs out when what was waited for never comes.
constexpr int kWindowSystemTimeoutMs = 30000;

// Runs the event loop until `condition` holds; a failure naming `what` when it
// has not within the timeout.
[[nodiscard]] ::testing::AssertionResult waitFor(const std::function<bool()>& condition, const char* what,
                                                 int timeoutMs = kWindowSystemTimeoutMs);

// Presses keys through the X server into the window that has its input focus,
// as a user would; `keys` in xdotool's names ("ctrl+w", "Return", "shift+Delete").
// They arrive as the event loop runs: wait for what they do.
void pressKeys(const QString& keys);
// The same, leaving the modifiers and locks as they are: a lock key pressed
// this way toggles its lock once.
void pressKeysAsTheyAre(const QString& keys);
// Moves the pointer to a point of `widget` (it may lie off the program's
// windows) and waits until the application has had the move.
void movePointer(QWidget& widget, QPoint point);
// Types the text through the X server into the window that has its input focus.
void typeText(const QString& text);
// Moves the pointer to a point of `widget` and clicks the left button there
// through the X server `count` times in a row (2: a double-click).
void clickAt(QWidget& widget, QPoint point, int count = 1);
// Waits until the window is the active one (it has the keyboard).
[[nodiscard]] ::testing::AssertionResult waitUntilActive(QWidget& window);

// A window of another program (xmessage) on the same X server. Given the
// keyboard, it holds it: the window manager has nothing to hand back when one
// of this program's windows closes, so only the program moves it from there.
class OtherProgramWindow {
 public:
  OtherProgramWindow() = default;
  ~OtherProgramWindow();  // ends the program
  OtherProgramWindow(const OtherProgramWindow&) = delete;
  OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;
  // Shows the window (the first time) and waits until it has the keyboard.
  [[nodiscard]] ::testing::AssertionResult takeKeyboard();
  [[nodiscard]] bool hasKeyboard() const;

 private:
  QProcess program_;
  WId window_ = 0;
};

template <class Fixture>
class OnXServer : public Fixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(requireXServer());
    Fixture::SetUp();
  }
};

// Answers real modal boxes and dialogs, each step once its window is the
// active modal one, in order: a step presses keys or works the window's widgets.
// Modal windows still open long after the last step was taken (or the first
// showed) fail the test and are closed.
class ModalAnswers : public QObject {
 public:
  using Step = std::function<void(QWidget& modal)>;
  ModalAnswers();
  ~ModalAnswers() override;
  void then(Step step);
  // Presses the keys in the next modal window.
  void thenPress(const QString& keys);
  // Every step taken and no modal window left.
  [[nodiscard]] bool allAnswered() const;

 private:
  void answerShownModal();

  void closeModals();

  QTimer poll_;
  QTimer deadline_;
  std::deque<Step> steps_;
  std::vector<QPointer<QWidget>> answered_;
};

}  // namespace gui_test
