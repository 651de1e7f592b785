#include "gui/panes/ThermalManagementView.h"

#include "gui/panes/WorkspaceDefaults.h"

namespace qrn::gui {

ThermalManagementView::ThermalManagementView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void ThermalManagementView::SetupColumns() {}

std::optional<QString> ThermalManagementView::GetTipText(const QPoint&) const { return std::nullopt; }

bool ThermalManagementView::ShowGroup(WrapperThermMenuItem*) { return false; }
void ThermalManagementView::RestoreDefaults() { restoreFanControlDefaults(app()); }
void ThermalManagementView::MarkAllReviewed() { markFanControlReviewed(app()); }
void ThermalManagementView::EditSelected() {}

}  // namespace qrn::gui
