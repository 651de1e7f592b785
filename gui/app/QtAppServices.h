#pragma once
// The Qt implementations of the application's seams for the program, the help
// pages found from the program's folder.

#include <QString>
#include <memory>

#include "gui/common/AppServices.h"

namespace qrn::gui {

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
