#include "gui/panes/FlexListView.h"

#include "gui/panes/WorkspaceDefaults.h"

namespace qrn::gui {

FlexListView::FlexListView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void FlexListView::SetupColumns() {}

std::optional<QString> FlexListView::GetTipText(const QPoint&) const { return std::nullopt; }

bool FlexListView::ShowModules(BaseWrapper*) { return false; }
void FlexListView::RestoreDefaults() { restoreModuleDefaults(app()); }
void FlexListView::MarkAllReviewed() { markModulesReviewed(app()); }

}  // namespace qrn::gui
