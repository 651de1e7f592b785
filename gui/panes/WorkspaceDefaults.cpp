#include "gui/panes/WorkspaceDefaults.h"

namespace qrn::gui {

void restoreSetupDefaults(QrnApp&) {}
void markSetupReviewed(QrnApp&) {}
void clearSetupLockHide(QrnApp&) {}
void restoreFanControlDefaults(QrnApp&) {}
void markFanControlReviewed(QrnApp&) {}
void restoreModuleDefaults(QrnApp&) {}
void markModulesReviewed(QrnApp&) {}

}  // namespace qrn::gui
