#pragma once
// What the output dialogs' tests share: a workspace opened through the real
// application, a dialog run through its menu command with a script driving
// its widgets, and the widgets' states compared with a table.

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <functional>
#include <vector>

#include "AppHarness.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {

struct ControlState {
  int id;
  bool shown;
  bool enabled;
  bool checked;  // for check boxes
};

inline QWidget* control(QDialog& d, int id) { return d.findChild<QWidget*>(QString::number(id)); }
inline QCheckBox* box(QDialog& d, int id) { return d.findChild<QCheckBox*>(QString::number(id)); }
inline void click(QDialog& d, int id) {
  if (auto* button = qobject_cast<QAbstractButton*>(control(d, id))) button->click();
}

inline void expectStates(QDialog& d, const std::vector<ControlState>& states) {
  for (const ControlState& s : states) {
    QWidget* w = control(d, s.id);
    ASSERT_NE(w, nullptr) << s.id;
    EXPECT_EQ(w->isVisible(), s.shown) << s.id;
    EXPECT_EQ(w->isEnabled(), s.enabled) << s.id;
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
      EXPECT_EQ(check->isChecked(), s.checked) << s.id;
    }
  }
}

class OutputDialogTest : public AppFixture {
 protected:
  void open(Release kind, LONG mask) {
    ASSERT_TRUE(start());
    newFrom(release(kind), mask);
    ASSERT_TRUE(app->fileNew());
  }
  // Runs the dialog of that class through the command; the script drives it
  // and the answer is the result the dialog ended with.
  int runDialog(const QString& className, int command, const std::function<void(QDialog&)>& script) {
    int result = -1;
    dialogs.expectDialog(className, [&](QDialog& d) {
      script(d);
      result = d.result();
      return result;
    });
    app->mainWindow()->action(command)->trigger();
    return result;
  }
};

}  // namespace gui_test
