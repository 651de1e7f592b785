#include "gui/panes/CMOSListView.h"

#include "gui/panes/WorkspaceDefaults.h"

namespace qrn::gui {

CMOSListView::CMOSListView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void CMOSListView::SetupColumns() {}

std::optional<QString> CMOSListView::GetTipText(const QPoint&) const { return std::nullopt; }

bool CMOSListView::ShowGroup(WrapperCmosMenuItem*) { return false; }
bool CMOSListView::SelectionAllows(bool) const { return false; }
void CMOSListView::ToggleLockHide(bool) {}
void CMOSListView::RestoreDefaults() { restoreSetupDefaults(app()); }
void CMOSListView::MarkAllReviewed() { markSetupReviewed(app()); }
void CMOSListView::ClearLockHide() { clearSetupLockHide(app()); }
void CMOSListView::EditSelected() {}

}  // namespace qrn::gui
