#pragma once
// The seams the application hands to every window and dialog: the prompter
// (every box and file dialog), the dialog runner (every modal dialog) and the
// help launcher. The program uses the Qt ones; tests put in scripted ones.

#include <memory>

#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/Prompter.h"

namespace qrn::gui {

struct AppServices {
  Prompter& prompter;
  DialogRunner& dialogs;
  HelpLauncher& help;
};

// The Qt implementations for the program, the help pages found from the
// program's folder.
class QtAppServices {
 public:
  explicit QtAppServices(const QString& programFolder);
  AppServices services() { return {*prompter_, dialogs_, help_}; }

 private:
  std::unique_ptr<Prompter> prompter_;
  QtDialogRunner dialogs_;
  QtHelpLauncher help_;
};

}  // namespace qrn::gui
