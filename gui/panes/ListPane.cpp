/*
 * Gives the panes their common behaviour on top of the tree list control. A context menu request
 * reaches OnContextMenu, which asks the pane's BuildContextMenu for entries, shows them and passes
 * the chosen command to RunContextCommand; by default there are no entries and so no menu. Key
 * presses of the rows' view come through the event filter, palette changes through changeEvent.
 * The document is asked of the application at each use and may be null.
 */
#include "gui/panes/ListPane.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

#include "gui/common/AppContext.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/panes/PaneTooltip.h"
#include "gui/treelist/TreeListView.h"

namespace qrn::gui {

ListPane::ListPane(AppContext& app, QWidget* parent) : CTreeListCtrl(parent), app_(app) {
  // The rows' view has the keyboard focus: Tab is caught there before Qt's focus navigation.
  View()->installEventFilter(this);
}

// The pointer is kept but not owned, and null leaves an earlier tooltip in place.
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

void ListPane::HideTooltip() {
  if (tooltip_) tooltip_->hideTip();
}

void ListPane::ShowErrorText(const QString& text) const {
  app_.services().prompter.messageBox(app_.dialogOwner(), text, MB_ICONERROR);
}

void ListPane::ShowOperationFailed() const { ShowErrorText(loadString(IDS_OPERATION_FAILED)); }

void ListPane::CloseAfterError() const { app_.closeAfterError(); }

void ListPane::MakeBoldFont() {
  // The guard lets a fill call this again after the set-up, as ShowModules does.
  if (boldFontMade_) return;
  boldFont_ = View()->font();
  boldFont_.setItalic(false);
  boldFont_.setWeight(QFont::Bold);
  boldFontMade_ = true;
}

void ListPane::ApplyPaneRowHeight() {
  // The new height builds on the current one, so without the guard a second call would add 7
  // again: 17, 24, then 31.
  if (rowHeightApplied_) return;
  SetRowHeight(GetRowHeight() + 7);
  rowHeightApplied_ = true;
}

void ListPane::RemoveAllColumnsAndItems() {
  RemoveAllItems();
  if (ColumnCount() > 0) RemoveColumn(0);
}

int ListPane::RowAtPoint(const QPoint& point) const { return HitTestRow(point); }

HTREEITEM ListPane::ItemAtPoint(const QPoint& point) const {
  const int row = RowAtPoint(point);
  return row < 0 ? nullptr : ItemAtRow(row);
}

int ListPane::ColumnAtPoint(const QPoint& point) const {
  // The row is tested first, so a point below the last row gives -1 even when its x lies within a
  // column.
  return RowAtPoint(point) < 0 ? -1 : View()->ColumnAtX(point.x());
}

void ListPane::OnPaletteChanged() {
  View()->viewport()->update();
  update();
}

void ListPane::changeEvent(QEvent* event) {
  CTreeListCtrl::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
    OnPaletteChanged();
}

bool ListPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == View() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports Shift+Tab as Key_Backtab, so both directions lead to the tree. The key is
    // swallowed even without a document.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      if (QrnDoc* doc = document()) doc->updateAllViews(QrnDoc::FocusTree);
      return true;
    }
  }
  return CTreeListCtrl::eventFilter(watched, event);
}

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
    // Only a checked entry is made checkable, so an unchecked one appears as a plain command.
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
  }
  // exec waits until the menu closes and returns null when it is dismissed, in which case no
  // command runs.
  if (QAction* chosen = menu.exec(View()->viewport()->mapToGlobal(point)))
    RunContextCommand(chosen->data().toInt());
}

}  // namespace qrn::gui
