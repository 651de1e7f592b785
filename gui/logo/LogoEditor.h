#pragma once
// What the modules pane's Edit Module runs for the boot-logo module: the
// editor, fresh, on that module, through the dialog runner.

#include "gui/logo/LogoEditorLauncher.h"
#include "server/typelib/QrnSEServer.h"

class QWidget;

namespace qrn::gui {

class AppContext;

// Answers the editor's result code (the pane does not use it).
int runLogoEditor(AppContext& app, IFlexLogoModule* module, QWidget* owner = nullptr);

// The modules pane's launcher of the application's editor.
class LogoEditorLauncher : public ILogoEditorLauncher {
 public:
  explicit LogoEditorLauncher(AppContext& app) : app_(app) {}
  // The editor runs through the application's runner, which is the one passed in.
  int Run(IFlexLogoModule& module, DialogRunner&) override { return runLogoEditor(app_, &module); }

 private:
  AppContext& app_;
};

}  // namespace qrn::gui
