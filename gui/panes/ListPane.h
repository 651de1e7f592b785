#pragma once
// What the right view asks of each of its five panes, and what they share:
// the one-time set-up, the tip text under the pointer, Edit Value, and the
// context menu split into a build step (its entries and their states) and a
// run step, so that either can be driven on its own. Shared behaviour of
// every pane: Tab sends the focus back to the tree (hint 3) before Qt's focus
// navigation sees it, a palette change repaints the rows in the new colours,
// rows are the stored height plus 7 high, and the bold font for settings that
// need review.

#include <QFont>
#include <QList>
#include <QString>
#include <optional>

#include "gui/common/ComHelpers.h"
#include "gui/treelist/TreeListCtrl.h"
#include "platform/ComPtr.h"

namespace qrn::gui {

class PaneTooltip;
class AppContext;
class QrnDoc;

struct PaneMenuEntry {
  int command = 0;  // 0 is a separator
  QString text;
  bool enabled = true;
  bool checked = false;
};

// Walks a server list (GetFirst, then while EOL answers false: visit and
// GetNext); a failed call raises ComError.
template <typename Element, typename List, typename Visit>
void forEachInList(List& list, Visit visit) {
  CComPtr<Element> element;
  check(list.GetFirst(&element));
  for (;;) {
    VARIANT_BOOL atEnd = VARIANT_TRUE;
    check(list.get_EOL(&atEnd));
    if (atEnd || !element) return;
    visit(element.p);
    element.Release();
    check(list.GetNext(&element));
  }
}

// A VARIANT_BOOL property as a bool; a failed call raises ComError.
template <typename Interface>
bool flagOf(Interface* object, HRESULT (Interface::*get)(VARIANT_BOOL*)) {
  VARIANT_BOOL value = VARIANT_FALSE;
  check((checkPointer(object)->*get)(&value));
  return value != VARIANT_FALSE;
}

// A BSTR property as text; a failed call raises ComError.
template <typename Interface>
QString textOf(Interface* object, HRESULT (Interface::*get)(BSTR*)) {
  CComBSTR value;
  check((checkPointer(object)->*get)(&value));
  return toQString(value);
}

class ListPane : public CTreeListCtrl {
  Q_OBJECT

 public:
  explicit ListPane(AppContext& app, QWidget* parent = nullptr);

  // Columns, images and fonts, once before the first fill.
  virtual void SetupColumns() = 0;
  // The right view's shared tooltip; false (and nothing kept) for null.
  bool SetTooltip(PaneTooltip* tooltip);
  PaneTooltip* Tooltip() const { return tooltip_; }
  // The tip for the cell under `point` (the rows' viewport coordinates, as
  // HitTestRow takes them); none over no row.
  virtual std::optional<QString> GetTipText(const QPoint& point) const = 0;
  // Edit Value: the editor of the first selected row; nothing by default.
  virtual void EditSelected() {}
  // How many rows are selected (Edit Value wants exactly one).
  int SelectedCount() const;
  // The row under `point` (the rows' viewport coordinates) and the column there; -1 when none.
  int RowAtPoint(const QPoint& point) const;
  int ColumnAtPoint(const QPoint& point) const;
  // The item of the row under `point`; null over no row.
  HTREEITEM ItemAtPoint(const QPoint& point) const;

  // The context menu at `point` (the rows' viewport coordinates, as the
  // control's hooks get them): no entries means no menu.
  virtual QList<PaneMenuEntry> BuildContextMenu(const QPoint& point);
  virtual void RunContextCommand(int command);

  // The bold font (the control's font, not italic, weight 700); null until made.
  const QFont* BoldFont() const { return boldFontMade_ ? &boldFont_ : nullptr; }
  // The panes' control styles: extended 0x2A380000 and tree style 0x28.
  static constexpr DWORD kPaneExtendedStyle = 0x2A380000;
  static constexpr DWORD kPaneTreeStyle = 0x28;

 protected:
  // Once per pane, from SetupColumns: the bold font.
  void MakeBoldFont();
  // Once per pane, from SetupColumns: the stored row height plus 7.
  void ApplyPaneRowHeight();
  // Deletes every column but the tree column and every item.
  void RemoveAllColumnsAndItems();
  // A palette change: the rows are painted again in the new colours.
  virtual void OnPaletteChanged();
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The row wrapper kept as the row's item data (the pane owns it); null
  // without one or for an item that is no row of this pane.
  template <typename Wrapper>
  Wrapper* RowWrapperOf(HTREEITEM item) const {
    return item && RowOfItem(item) != -1 ? reinterpret_cast<Wrapper*>(GetItemParam(item)) : nullptr;
  }
  template <typename Wrapper>
  HTREEITEM AddRow(Wrapper* wrapper) {
    return AddItem(QString(), TVI_ROOT, TVI_LAST, reinterpret_cast<ItemParam>(wrapper));
  }
  // Hides the shared tooltip while the rows change.
  void HideTooltip();

  AppContext& app() const { return app_; }
  // "Unable to complete operation successfully." (192).
  void ShowOperationFailed() const;
  // An error box with the text.
  void ShowErrorText(const QString& text) const;
  // "An error has occurred.  The application will be closed." (183), then the
  // main window closes.
  void CloseAfterError() const;
  // The open workspace's document; null when none is open.
  QrnDoc* document() const;

  // Shows the built menu and runs the chosen entry.
  void OnContextMenu(const QPoint& point) override;

 private:
  AppContext& app_;
  PaneTooltip* tooltip_ = nullptr;
  QFont boldFont_;
  bool boldFontMade_ = false;
  bool rowHeightApplied_ = false;
};

}  // namespace qrn::gui
