#pragma once
// The multi-select tree-list control on which the list panes stand: a tree of
// items shown as rows with any number of columns, cells edited in place,
// item tips, type-ahead and Ctrl/Shift/plain click selection. Panes derive
// from it and override the On... hooks, calling the base where the control's
// own part of the work should run.

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/treelist/ImageList.h"
#include "gui/treelist/TreeItem.h"
#include "gui/treelist/TreeListTypes.h"

class CTreeListModel;
class CTreeListView;

class CTreeListCtrl : public QWidget {
  Q_OBJECT

 public:
  // Window styles of the high word of Create's style.
  static constexpr DWORD WS_VISIBLE = 0x10000000;
  static constexpr DWORD WS_TABSTOP = 0x00010000;

  explicit CTreeListCtrl(QWidget* parent = nullptr);
  ~CTreeListCtrl() override;

  // Window and styles.
  bool Create(DWORD style, const QRect& rect, QWidget* parent, int id, DWORD extendedStyle);
  bool IsInitialised() const { return initialised_; }
  int ControlId() const { return controlId_; }
  DWORD GetTreeStyle() const;
  DWORD GetExtendedStyle() const;
  bool ModifyTreeStyle(DWORD remove, DWORD add, UINT flags = 0);
  bool ModifyExtendedStyle(DWORD remove, DWORD add, UINT flags = 0);
  // The image list stays the caller's; answers the previous list of that kind.
  const CImageList* SetItemImageList(const CImageList* images, int kind);
  int GetRowHeight() const;
  void SetRowHeight(int height);
  int GetIndent() const;
  void SetIndent(int width);

  // Columns.
  int ColumnCount() const;
  int AddColumn(int index, const TreeListColumn& column);
  bool RemoveColumn(int index);
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  // Widest text of the column plus indent, images and 4 pixels.
  int FitColumnWidth(int column);

  // Items.
  HTREEITEM AddItem(const TreeInsertItem& insert);
  HTREEITEM AddItem(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST,
                    ItemParam param = 0);
  bool RemoveItem(HTREEITEM item);
  bool RemoveAllItems();
  int ItemCount() const;
  int RowCount() const;
  HTREEITEM ItemAtRow(int row) const;   // row -1 gives the root
  int RowOfItem(HTREEITEM item) const;  // -1 without a row
  ItemParam GetItemParam(HTREEITEM item) const;
  bool SetItemParam(HTREEITEM item, ItemParam param);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  bool SetItemState(HTREEITEM item, UINT state, UINT mask);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  bool SetItemColor(HTREEITEM item, const QColor& color, int column = 0);
  std::optional<QColor> GetItemColor(HTREEITEM item, int column = 0) const;
  bool IsItemDisabled(HTREEITEM item) const;
  bool DisableItem(HTREEITEM item, bool disabled);
  bool IsItemHidden(HTREEITEM item) const;
  bool HideItem(HTREEITEM item, bool hidden);
  // Supplies the text of items inserted with a callback text, on every read.
  void SetTextCallback(std::function<QString(HTREEITEM)> callback);

  // Cells.
  bool SetCell(HTREEITEM item, int column, UINT mask, const QString& text, int image = -1,
               const QFont* font = nullptr, const QColor& color = QColor());
  bool SetCellImage(HTREEITEM item, int image, int selectedImage, int column);
  bool SetCellFont(HTREEITEM item, const QFont* font, int column);
  bool SetCellEditor(HTREEITEM item, int kind, const QStringList& choices, int column);
  bool SetCellReadOnly(HTREEITEM item, int column);
  int GetCellEditor(HTREEITEM item, int column) const;  // -1 without the cell
  QString GetCellText(HTREEITEM item, int column) const;
  bool SetCellText(HTREEITEM item, int column, const QString& text);

  // Finding items.
  int HitTestRow(const QPoint& point, UINT* flags = nullptr) const;
  HTREEITEM ItemAtPoint(TreeHitTestInfo& hit) const;
  HTREEITEM GetRelatedItem(HTREEITEM item, UINT relation) const;
  HTREEITEM FirstSelectedItem() const;
  // The selected items in row order, found at once rather than one next-selected step at a time.
  std::vector<HTREEITEM> SelectedItems() const;
  QRect GetItemRect(HTREEITEM item, int column) const;  // client coordinates; empty without a row

  // Selection.
  bool SelectCaret(HTREEITEM item);
  void SelectAllItems();
  bool SelectDropTarget(HTREEITEM item);
  bool SelectFirstVisible(HTREEITEM item);
  HTREEITEM GetAnchor() const;
  void ClearAnchor();
  bool EnsureVisible(HTREEITEM item, bool scrollToTop = false);

  // Tree operations.
  virtual bool ExpandItem(HTREEITEM item, UINT code);
  virtual bool SortChildren(HTREEITEM item, bool recurse, bool ascending, const TreeCompareFunc& compare = {},
                            ItemParam data = 0);
  HTREEITEM MoveItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM insertAfter = TVI_LAST);
  HTREEITEM CopyItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM insertAfter = TVI_LAST);
  // Column 0's images and texts of the selected rows, in the normal colours.
  QPixmap CreateDragImage() const;

  // Editing.
  bool BeginCellEdit(HTREEITEM item, int column);
  bool CanEditAtPoint(const TreeCellEdit& edit) const;
  bool IsEditing() const;
  // Ends the open edit now and stores its text through OnEndCellEdit, so that
  // what reads the items or their objects next sees what the cell shows.
  // False when OnEndCellEdit refused the text.
  bool EndOpenEdit(RefusedEdit refused = RefusedEdit::KeepOpen);

  // Item tips.
  std::optional<TreeItemTipInfo> GetItemTipInfo(const QPoint& point) const;

  // The view, for tests of the control itself; panes need none of it.
  CTreeListView* View() const { return view_; }

  // Hooks. The begin step runs before any editor opens: the base opens the
  // cell's editor and answers whether it did, so not calling it cancels the
  // edit. The end step runs queued after the editor closed, or at once from
  // EndOpenEdit, with the text or none when cancelled: the base stores a text
  // in the edited cell. It answers false when it refused the text.
  virtual bool OnBeginCellEdit(const TreeCellEdit& edit);
  virtual bool OnEndCellEdit(const TreeCellEdit& edit);
  // The selection rules of a left click.
  virtual void OnLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint& point);
  // The base toggles the expansion of the item double-clicked.
  virtual void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, const QPoint& point);
  virtual void OnContextMenu(const QPoint& point);
  // True when the key was handled; the base handles none.
  virtual bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // A help tip shown at the pointer, apart from item tips; the base shows none.
  virtual std::optional<QString> GetHelpTipText(const QPoint& point) const;

 signals:
  // Before an expand or collapse; setting *cancel stops it.
  void itemExpanding(HTREEITEM item, UINT code, bool* cancel);
  void itemExpanded(HTREEITEM item, UINT code);
  // For each item about to be deleted; once with TVI_ROOT's item when all go.
  void itemDeleting(HTREEITEM item, ItemParam param);

 private:
  // Nested switches of drawing off and on; drawing resumes at the outermost end.
  class RedrawLock;

  CTreeItem* Item(HTREEITEM handle) const;        // live items only
  CTreeItem* ItemOrRoot(HTREEITEM handle) const;  // also the root
  void ApplyWindowStyle(DWORD style);

  std::unique_ptr<CTreeListModel> model_;
  CTreeListView* view_;
  bool initialised_ = false;
  int controlId_ = 0;
  int redrawLocks_ = 0;
  CTreeItem* dropTarget_ = nullptr;
};
