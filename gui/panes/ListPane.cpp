#include "gui/panes/ListPane.h"

#include <QMenu>

#include "gui/app/QrnApp.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui {

ListPane::ListPane(QrnApp& app, QWidget* parent) : CTreeListCtrl(parent), app_(app) {}

bool ListPane::SetTooltip(PaneTooltip* tooltip) {
  if (!tooltip) return false;
  tooltip_ = tooltip;
  return true;
}

int ListPane::SelectedCount() const {
  int count = 0;
  for (HTREEITEM item = FirstSelectedItem(); item; item = GetRelatedItem(item, TVGN_NEXTSELECTED)) ++count;
  return count;
}

QList<PaneMenuEntry> ListPane::BuildContextMenu(const QPoint&) { return {}; }

void ListPane::RunContextCommand(int) {}

QrnDoc* ListPane::document() const { return app_.document(); }

void ListPane::OnContextMenu(const QPoint& point) {
  const QList<PaneMenuEntry> entries = BuildContextMenu(point);
  if (entries.isEmpty()) return;
  QMenu menu(this);
  for (const PaneMenuEntry& entry : entries) {
    if (entry.command == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(entry.text);
    action->setData(entry.command);
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
  }
  if (QAction* chosen = menu.exec(View()->viewport()->mapToGlobal(point))) RunContextCommand(chosen->data().toInt());
}

}  // namespace qrn::gui
