#pragma once
// The view of the tree-list control: rows drawn from the items (TreeListViewPaint.cpp),
// geometry and hit testing (TreeListViewGeometry.cpp), type-ahead, item tips and the
// widget side of in-place edits. The selection rules are CTreeListSelection's and the
// state of an edit is CEditSession's; keyboard selection stays the view's own.

#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/treelist/EditSession.h"
#include "gui/treelist/ImageList.h"
#include "gui/treelist/TreeListModel.h"
#include "gui/treelist/TreeListSelection.h"
#include "gui/treelist/TreeListTypes.h"
#include "gui/treelist/TypeAhead.h"

class CItemTip;
class CTreeListDelegate;
class CTreeListHeader;

class CTreeListView : public QTreeView {
  Q_OBJECT

 public:
  // What the owner of the view wants to hear about; each may be left empty.
  struct Hooks {
    std::function<bool(const TreeCellEdit&)> beginEdit;  // answers whether an editor opened
    // Runs queued after the editor closed itself, or at once from EndOpenEdit;
    // answers false when it refused the text.
    std::function<bool(const TreeCellEdit&)> endEdit;
    std::function<void(Qt::KeyboardModifiers, QPoint)> leftButtonDown;
    std::function<void(Qt::KeyboardModifiers, QPoint)> leftButtonDoubleClick;
    std::function<void(QPoint)> contextMenu;
    std::function<bool(int key, Qt::KeyboardModifiers)> keyDown;  // true: the key was handled
    std::function<std::optional<QString>(QPoint)> helpTip;
  };

  explicit CTreeListView(CTreeListModel* model, QWidget* parent = nullptr);
  ~CTreeListView() override;

  CTreeListModel* ListModel() const { return model_; }
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Styles.
  void ApplyStyles(DWORD treeStyle, DWORD extendedStyle);
  DWORD TreeStyle() const { return treeStyle_; }
  DWORD ExtendedStyle() const { return extendedStyle_; }
  bool HasExtendedStyle(DWORD bits) const { return (extendedStyle_ & bits) != 0; }
  bool HasTreeStyle(DWORD bits) const { return (treeStyle_ & bits) != 0; }

  // Images.
  const CImageList* NormalImages() const { return normalImages_; }
  const CImageList* StateImages() const { return stateImages_; }
  const CImageList* SetImageList(const CImageList* list, int kind);

  // Row height and indent.
  int StoredRowHeight() const { return storedRowHeight_; }
  void SetStoredRowHeight(int height);
  int MeasuredRowHeight() const;
  int EffectiveRowHeight() const;
  int IndentWidth() const { return indentWidth_; }
  void SetIndentWidth(int width) {
    indentWidth_ = width < 20 ? 19 : width;
    viewport()->update();
  }

  // Geometry, in viewport coordinates.
  int ItemIndent(const CTreeItem* item) const;
  QRect RowRect(int row) const;
  QRect ColumnRect(int row, int column) const;
  // Where a cell's image sits; an empty rectangle without one.
  QRect CellImageRect(const CTreeItem* item, int row, int column) const;
  // The cell less its images (and, for column 0, the indent).
  QRect CellTextArea(const CTreeItem* item, int row, int column) const;
  // Column 0's text: after indent and images, as wide as the text within the column.
  QRect Column0TextRect(const CTreeItem* item, int row) const;
  QFont CellFont(const CTreeItem* item, int column) const;
  // The state image of an item, from its state bits 12-15 (-1: none).
  static int StateImageIndex(const CTreeItem* item);
  int StateImageWidth(const CTreeItem* item) const;  // 0 without a state image
  int Column0TextLeft(const CTreeItem* item, int columnLeft) const;
  int ColumnAtX(int x) const;  // -1 beyond the columns

  // Hit testing.
  int HitTestRow(QPoint point, UINT* flags = nullptr) const;

  // Selection, by the control's rules.
  bool IsRowSelected(int row) const { return selection_->IsRowSelected(row); }
  int NextSelectedRow(int row) const { return selection_->NextSelectedRow(row); }
  std::vector<int> SelectedRows() const { return selection_->SelectedRows(); }
  void SetRowSelected(int row, bool selected) { selection_->SetRowSelected(row, selected); }
  int FocusedRow() const { return selection_->FocusedRow(); }
  void SetFocusRow(int row) { selection_->SetFocusRow(row); }
  void ClearSelectionOfRows() { selection_->Clear(); }
  // The selection rules of a left-button press at the point; a second plain click on the
  // focused, selected row starts the list's own label edit after the double-click time.
  void SelectByClick(Qt::KeyboardModifiers modifiers, QPoint point);
  void SelectRange(CTreeItem* from, CTreeItem* to) { selection_->SelectRange(from, to); }
  void SelectAllRows() { selection_->SelectAll(); }
  void SelectCaret(CTreeItem* item) { selection_->SelectCaret(item); }
  CTreeItem* Anchor() const { return selection_->Anchor(); }
  void SetAnchor(CTreeItem* item) { selection_->SetAnchor(item); }

  // Editing.
  bool BeginCellEdit(CTreeItem* item, int column);
  // Ends the edit now with the text the editor shows, as its own ending would,
  // so that what reads the items next sees it; an end step still waiting in
  // the queue runs first. False when the end step refused the text.
  bool EndOpenEdit(RefusedEdit refused = RefusedEdit::KeepOpen);
  // Asks the owner's begin hook about the row's edit, as the list's own label edit start does.
  void RequestLabelEdit(int row);
  bool CanEditAtPoint(const TreeCellEdit& edit) const;
  bool OpenCellEditor(const TreeCellEdit& edit);
  QPoint ClickPoint() const { return clickPoint_; }
  int EditingColumn() const { return session_.Column(); }
  QWidget* ActiveEditor() const { return session_.Editor(); }

  // The list's own label edit: a second plain click on the focused, selected row.
  QTimer* LabelEditTimer() { return &labelEditTimer_; }

  // Type-ahead.
  QString TypeAheadText() const { return typeAhead_.Text(); }
  QTimer* TypeAheadTimer() { return typeAhead_.Timer(); }

  // Item tips.
  std::optional<TreeItemTipInfo> ItemTipInfo(QPoint point) const;
  void ShowItemTipAt(QPoint point);
  CItemTip* ItemTipWindow() const { return tip_; }
  QTimer* ItemTipTimer() { return &tipTimer_; }

  // Repaints one item's row.
  void RepaintItem(const CTreeItem* item);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyboardSearch(const QString&) override {}
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 protected slots:
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  // Where a left click at the point lands, for the selection rules.
  CTreeListSelection::Click ClickAt(QPoint point) const;
  void TypeAhead(int key, Qt::KeyboardModifiers modifiers);
  // The column and text area an edit of the row would open at the click point.
  std::optional<int> EditColumnAtClickPoint(const TreeCellEdit& edit) const;
  QModelIndex RowIndex(int row) const;
  // The end step of an edit whose editor closed itself, if it has not run yet.
  void RunWaitingEndStep();
  // Closes the open editor without an end step.
  void DropOpenEdit();

  // Between a cell's edge or image and its text.
  static constexpr int kTextMargin = 2;

  CTreeListModel* model_;
  CTreeListDelegate* delegate_;
  CTreeListHeader* header_;
  Hooks hooks_;
  DWORD treeStyle_ = 0;
  DWORD extendedStyle_ = 0;
  const CImageList* normalImages_ = nullptr;
  const CImageList* stateImages_ = nullptr;
  int storedRowHeight_ = 0;
  int indentWidth_ = 19;

  std::unique_ptr<CTreeListSelection> selection_;  // over the selection model that setModel makes
  QPoint clickPoint_;
  CEditSession session_;

  CTypeAhead typeAhead_;

  QTimer labelEditTimer_;
  CTreeItem* labelEditItem_ = nullptr;
  QPoint labelEditPoint_;

  CItemTip* tip_;
  QTimer tipTimer_;
  QPoint tipPoint_;
};
