#pragma once
// How the modules pane opens the boot-logo editor for a logo module: the
// launcher builds the editor for the module and runs it through the dialog
// runner. The pane runs the application's editor unless it is handed another
// launcher.

#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class DialogRunner;

class ILogoEditorLauncher {
 public:
  virtual ~ILogoEditorLauncher() = default;
  // Runs the editor modally on `module` (no parent window); answers the dialog's result.
  virtual int Run(IFlexLogoModule& module, DialogRunner& runner) = 0;
};

}  // namespace qrn::gui
