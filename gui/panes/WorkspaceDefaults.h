#pragma once
// The panes' workspace-wide commands: restoring the release's defaults and
// clearing the review marks of one component, and clearing every setup lock
// and hide. They act on the open workspace whichever pane is shown and do
// nothing without one; a failure shows "Unable to complete operation
// successfully." (192). A workspace without the component has nothing to
// restore or mark: the workspace refusing the component's object
// (E_ACCESSDENIED) is no failure. After each, the document counts as modified
// when the workspace has changes to save.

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
