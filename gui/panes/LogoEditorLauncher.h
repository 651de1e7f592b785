#pragma once
// How the modules pane opens the boot-logo editor for a logo module: the
// launcher builds the editor for the module and runs it through the dialog
// runner. The application owns the launcher and hands it to the pane; until
// the editor exists the stub stands in: a dialog with OK and Cancel.

#include <QDialog>

#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class DialogRunner;

class ILogoEditorLauncher {
 public:
  virtual ~ILogoEditorLauncher() = default;
  // Runs the editor modally on `module` (no parent window); answers the dialog's result.
  virtual int Run(IFlexLogoModule& module, DialogRunner& runner) = 0;
};

// The stand-in editor: OK and Cancel, and nothing of the module changed.
class LogoEditorStubDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LogoEditorStubDialog(QWidget* parent = nullptr);
};

class StubLogoEditorLauncher : public ILogoEditorLauncher {
 public:
  int Run(IFlexLogoModule& module, DialogRunner& runner) override;
};

}  // namespace qrn::gui
