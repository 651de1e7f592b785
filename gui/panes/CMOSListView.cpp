#include "gui/panes/CMOSListView.h"

namespace qrn::gui {

CMOSListView::CMOSListView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void CMOSListView::SetupColumns() {}

std::optional<QString> CMOSListView::GetTipText(const QPoint&) const { return std::nullopt; }

bool CMOSListView::ShowGroup(WrapperCmosMenuItem*) { return false; }
bool CMOSListView::SelectionAllows(bool) const { return false; }
void CMOSListView::ToggleLockHide(bool) {}
void CMOSListView::RestoreDefaults() {}
void CMOSListView::MarkAllReviewed() {}
void CMOSListView::ClearLockHide() {}
void CMOSListView::EditSelected() {}

}  // namespace qrn::gui
