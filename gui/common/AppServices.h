#pragma once
// The seams the application hands to every window and dialog: the prompter
// (every box and file dialog), the dialog runner (every modal dialog) and the
// help launcher. The program uses the Qt ones; tests put in scripted ones.

#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/Prompter.h"

namespace qrn::gui {

struct AppServices {
  Prompter& prompter;
  DialogRunner& dialogs;
  HelpLauncher& help;
};

}  // namespace qrn::gui
