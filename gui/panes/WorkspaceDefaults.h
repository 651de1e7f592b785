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

class AppContext;

void restoreSetupDefaults(AppContext& app);
void markSetupReviewed(AppContext& app);
void clearSetupLockHide(AppContext& app);
void restoreFanControlDefaults(AppContext& app);
void markFanControlReviewed(AppContext& app);
void restoreModuleDefaults(AppContext& app);
void markModulesReviewed(AppContext& app);

}  // namespace qrn::gui
