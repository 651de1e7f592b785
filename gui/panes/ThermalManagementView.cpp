#include "gui/panes/ThermalManagementView.h"

namespace qrn::gui {

ThermalManagementView::ThermalManagementView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void ThermalManagementView::SetupColumns() {}

std::optional<QString> ThermalManagementView::GetTipText(const QPoint&) const { return std::nullopt; }

bool ThermalManagementView::ShowGroup(WrapperThermMenuItem*) { return false; }
void ThermalManagementView::RestoreDefaults() {}
void ThermalManagementView::MarkAllReviewed() {}
void ThermalManagementView::EditSelected() {}

}  // namespace qrn::gui
