#pragma once
// The dialog runner and help launcher of the GUI tests: a dialog runs the
// script announced for its class (driving its real widgets) and answers the
// script's result; an unannounced dialog fails the test. Help requests are
// recorded.

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"

namespace gui_test {

class ScriptedDialogRunner : public qrn::gui::DialogRunner {
 public:
  using Script = std::function<int(QDialog&)>;

  // The next dialog must be of this class (its metaObject's name); the
  // script runs with the dialog shown and answers its result code.
  void expectDialog(const QString& className, Script script);
  // Rejects the next dialog of this class as Cancel would.
  void expectDialogCancelled(const QString& className);
  void verifyAllRun();
  const std::vector<QString>& ran() const { return ran_; }

  int run(QDialog& dialog) override;

 private:
  struct Expected {
    QString className;
    Script script;
  };
  std::deque<Expected> expected_;
  std::vector<QString> ran_;
};

class RecordingHelpLauncher : public qrn::gui::HelpLauncher {
 public:
  void showTopic(int context) override { topics.push_back(context); }
  std::vector<int> topics;
};

}  // namespace gui_test
