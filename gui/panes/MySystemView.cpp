#include "gui/panes/MySystemView.h"

namespace qrn::gui {

MySystemView::MySystemView(QrnApp& app, QWidget* parent) : ListPane(app, parent) {}

void MySystemView::SetupColumns() {}

std::optional<QString> MySystemView::GetTipText(const QPoint&) const { return std::nullopt; }

bool MySystemView::FillInfo(WrapperMySystemMenuItem*) { return false; }

}  // namespace qrn::gui
