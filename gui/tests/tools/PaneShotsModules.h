#pragma once
// Screenshots of the modules pane for the shot program: the pane over the
// application's open workspace (which must hold the modules component), with
// status bar pane 1 under it.

#include <QString>
#include <QStringList>

namespace qrn::gui {
class QrnApp;
}

namespace gui_shots {

// Writes into `folder`: modules-space-black.png (the workspace as it is, the
// space left in black), modules-space-red.png (every module that may go in
// put in, so that the space left is negative and red, then all as before) and
// modules-context-menu.png (the first row's menu open). Answers the files
// written; empty when the workspace has no modules.
QStringList saveModulesPaneShots(qrn::gui::QrnApp& app, const QString& folder);

}  // namespace gui_shots
