#pragma once
// The panes' workspace-wide commands: restoring the release's defaults and
// clearing the review marks of one component, and clearing every setup lock
// and hide. They act on the open workspace whichever pane is shown; a failure
// shows "Unable to complete operation successfully." (192).

namespace qrn::gui {

class QrnApp;

void restoreSetupDefaults(QrnApp& app);
void markSetupReviewed(QrnApp& app);
void clearSetupLockHide(QrnApp& app);
void restoreFanControlDefaults(QrnApp& app);
void markFanControlReviewed(QrnApp& app);
void restoreModuleDefaults(QrnApp& app);
void markModulesReviewed(QrnApp& app);

}  // namespace qrn::gui
