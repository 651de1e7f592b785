#include "gui/panes/SMBIOSListView.h"

namespace qrn::gui {

SMBIOSListView::SMBIOSListView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void SMBIOSListView::SetupColumns() {}

std::optional<QString> SMBIOSListView::GetTipText(const QPoint&) const { return std::nullopt; }

bool SMBIOSListView::ShowStrings(BaseWrapper*) { return false; }
void SMBIOSListView::TogglePrompt() {}
bool SMBIOSListView::SelectionAllPrompt() const { return true; }
void SMBIOSListView::EditSelected() {}

}  // namespace qrn::gui
