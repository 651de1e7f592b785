#pragma once
// GUI tests of what only a real window system does (shortcuts, tips, focus
// after boxes). Such a program is made with qrn_add_gtest(<name> XCB ...):
// each of its tests then runs on the xcb platform under its own Xvfb and
// openbox (testing/run-on-x-server). Its fixtures derive from
// OnXServer<Fixture>, which fails every test when the program is not there.
// Keys go through the X server (xdotool), the pointer moves by QCursor::setPos,
// and real modal boxes and dialogs are answered as they show.

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointer>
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

// Presses keys through the X server into the window that has its input focus,
// as a user would, and lets them arrive; `keys` in xdotool's names ("ctrl+w",
// "Return", "shift+Delete").
void pressKeys(const QString& keys);
// The same without waiting: the keys arrive when the event loop next runs.
void sendKeys(const QString& keys);
// Moves the pointer to a point of `widget` and lets the events of the move arrive.
void movePointer(QWidget& widget, QPoint point);
// Waits until the window is the active one (it has the keyboard).
[[nodiscard]] bool waitUntilActive(QWidget& window, int timeoutMs = 5000);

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
// Modal windows still open 20 s after the first showed fail the test and are closed.
class ModalAnswers : public QObject {
 public:
  using Step = std::function<void(QWidget& modal)>;
  ModalAnswers();
  ~ModalAnswers() override;
  void then(Step step);
  // Presses the keys in the next modal window.
  void thenPress(const QString& keys);
  [[nodiscard]] bool allAnswered() const { return steps_.empty(); }

 private:
  void answerShownModal();

  void closeModals();

  QTimer poll_;
  QTimer deadline_;
  std::deque<Step> steps_;
  std::vector<QPointer<QWidget>> answered_;
};

}  // namespace gui_test
