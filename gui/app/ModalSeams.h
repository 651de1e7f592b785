#pragma once
// The prompter and dialog runner the application hands to its windows: each
// box and modal dialog goes to the seam given at start-up and is counted while
// it is open, so the application knows when none of them is: only then is the
// user back at the main window, and nothing still runs on the workspace.

#include <functional>

#include "gui/common/DialogRunner.h"
#include "gui/common/Prompter.h"

namespace qrn::gui {

class ModalSeams : public Prompter, public DialogRunner {
 public:
  // `lastClosed` runs each time the last open box or dialog has closed.
  ModalSeams(Prompter& prompter, DialogRunner& dialogs, std::function<void()> lastClosed);

  bool anyOpen() const { return open_ > 0; }

  int messageBox(QWidget* owner, const QString& text, unsigned style, const QString& caption = {}) override;
  QString openFile(const FileDialogRequest& request) override;
  QString saveFile(const FileDialogRequest& request) override;
  QString chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) override;
  int run(QDialog& dialog) override;

 private:
  // Counts one box or dialog for as long as it lives, whether it ends or throws.
  class Open {
   public:
    explicit Open(ModalSeams& seams);
    ~Open();
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

   private:
    ModalSeams& seams_;
  };

  Prompter& prompter_;
  DialogRunner& dialogs_;
  std::function<void()> lastClosed_;
  int open_ = 0;
};

}  // namespace qrn::gui
