#pragma once
// What the modules pane's Edit Module runs for the boot-logo module: the
// editor, fresh, on that module, through the dialog runner.

#include "server/typelib/QrnSEServer.h"

class QWidget;

namespace qrn::gui {

class QrnApp;

// Answers the editor's result code (the pane does not use it).
int runLogoEditor(QrnApp& app, IFlexLogoModule* module, QWidget* owner = nullptr);

}  // namespace qrn::gui
