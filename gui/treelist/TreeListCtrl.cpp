/*
 * Joins a model of items and a view of rows into one widget. Calls look up their item handle in
 * the model; changes to what a cell shows are then announced through the model, while selection,
 * focus, anchor and scrolling belong to the view and are mostly reached by row number. Mouse, key
 * and edit events come back from the view through hooks set in the constructor. Create applies the
 * styles and adds column 0, and succeeds only once. Expanding, sorting, moving and copying hold a
 * redraw lock while the model changes.
 */
#include "gui/treelist/TreeListCtrl.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/treelist/TreeListDelegate.h"
#include "gui/treelist/TreeListModel.h"
#include "gui/treelist/TreeListView.h"

// Holds back painting of the view and shows the wait cursor for the length of a scope. Locks may
// nest: the counter lets only the outermost one switch updates off and on again, while the cursor
// is pushed and popped by each, as the application keeps a stack of them.
class CTreeListCtrl::RedrawLock {
 public:
  explicit RedrawLock(CTreeListCtrl& ctrl) : ctrl_(ctrl) {
    if (ctrl_.redrawLocks_++ == 0) ctrl_.view_->setUpdatesEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~RedrawLock() {
    QGuiApplication::restoreOverrideCursor();
    if (--ctrl_.redrawLocks_ == 0) ctrl_.view_->setUpdatesEnabled(true);
  }
  RedrawLock(const RedrawLock&) = delete;
  RedrawLock& operator=(const RedrawLock&) = delete;

 private:
  CTreeListCtrl& ctrl_;
};

CTreeListCtrl::CTreeListCtrl(QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<CTreeListModel>()),
      view_(new CTreeListView(model_.get(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Focus given to the control lands on the view, which handles the keys.
  setFocusProxy(view_);
  // The drop target is a plain pointer, so it has to be dropped before its item goes. Deleting an
  // ancestor takes the target with it, hence the second test. Listeners get TVI_ROOT in place of
  // the model's internal root item.
  connect(model_.get(), &CTreeListModel::itemDeleting, this, [this](HTREEITEM item, ItemParam param) {
    if (item == dropTarget_ || (dropTarget_ && item->IsAncestorOf(dropTarget_))) dropTarget_ = nullptr;
    emit itemDeleting(item == model_->Root() ? TVI_ROOT : item, param);
  });
  // The hooks capture this control. They cannot outlive it, because the destructor deletes the
  // view that holds them.
  CTreeListView::Hooks hooks;
  hooks.beginEdit = [this](const TreeCellEdit& edit) { return OnBeginCellEdit(edit); };
  hooks.endEdit = [this](const TreeCellEdit& edit) { return OnEndCellEdit(edit); };
  hooks.leftButtonDown = [this](Qt::KeyboardModifiers m, QPoint p) { OnLButtonDown(m, p); };
  hooks.leftButtonDoubleClick = [this](Qt::KeyboardModifiers m, QPoint p) { OnLButtonDblClk(m, p); };
  hooks.contextMenu = [this](QPoint p) { OnContextMenu(p); };
  hooks.keyDown = [this](int key, Qt::KeyboardModifiers m) { return OnKeyDown(key, m); };
  hooks.helpTip = [this](QPoint p) { return GetHelpTipText(p); };
  view_->SetHooks(std::move(hooks));
}

// Members are destroyed before QWidget deletes its child widgets, so without the explicit delete
// the view would outlive the model it points to.
CTreeListCtrl::~CTreeListCtrl() {
  // The view goes before the model it shows.
  delete view_;
  view_ = nullptr;
}

// Answers null for a handle the model does not know, so callers can test the result before
// touching the item.
CTreeItem* CTreeListCtrl::Item(HTREEITEM handle) const { return model_->IsItem(handle) ? handle : nullptr; }

CTreeItem* CTreeListCtrl::ItemOrRoot(HTREEITEM handle) const {
  if (handle == TVI_ROOT) return model_->Root();
  return Item(handle);
}

// Answers false when the control is already set up or when the tree column does not land at index
// 0; in the second case it stays uninitialised. Styles go in before the column is added, and a row
// height is measured only if none was stored earlier.
bool CTreeListCtrl::Create(DWORD style, const QRect& rect, QWidget* parent, int id, DWORD extendedStyle) {
  if (initialised_) return false;
  setParent(parent);
  setGeometry(rect);
  controlId_ = id;
  view_->ApplyStyles(style, extendedStyle);
  ApplyWindowStyle(style);
  // Column 0 carries the tree: untitled, left-aligned, as wide as the client area.
  TreeListColumn tree;
  tree.width = rect.width();
  if (AddColumn(0, tree) != 0) return false;
  if (view_->StoredRowHeight() == 0) view_->SetStoredRowHeight(view_->MeasuredRowHeight());
  initialised_ = true;
  return true;
}

void CTreeListCtrl::ApplyWindowStyle(DWORD style) {
  // Without WS_TABSTOP the control can still take focus by a click, just not by the Tab key.
  setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  view_->setFocusPolicy(focusPolicy());
  setVisible((style & WS_VISIBLE) != 0);
}

DWORD CTreeListCtrl::GetTreeStyle() const { return view_->TreeStyle(); }
DWORD CTreeListCtrl::GetExtendedStyle() const { return view_->ExtendedStyle(); }

bool CTreeListCtrl::ModifyTreeStyle(DWORD remove, DWORD add, UINT) {
  const DWORD old = view_->TreeStyle();
  // Removal wins over adding: a bit given in both ends up clear. With old 0x1 and 0x2 in both
  // arguments the result is 0x1, which counts as no change and still answers true.
  const DWORD changed = (old | add) & ~remove;
  if (changed == old) return true;
  view_->ApplyStyles(changed, view_->ExtendedStyle());
  // Focus policy and visibility are touched only when one of their own bits changed. Otherwise any
  // style change would set visibility again from WS_VISIBLE and undo a plain show() or hide().
  if ((changed ^ old) & (WS_VISIBLE | WS_TABSTOP)) ApplyWindowStyle(changed);
  return true;
}

bool CTreeListCtrl::ModifyExtendedStyle(DWORD remove, DWORD add, UINT) {
  const DWORD old = view_->ExtendedStyle();
  // As for the tree style, a bit that is both added and removed ends up clear.
  const DWORD changed = (old | add) & ~remove;
  if (changed != old) view_->ApplyStyles(view_->TreeStyle(), changed);
  return true;
}

const CImageList* CTreeListCtrl::SetItemImageList(const CImageList* images, int kind) {
  return view_->SetImageList(images, kind);
}

int CTreeListCtrl::GetRowHeight() const { return view_->StoredRowHeight(); }
void CTreeListCtrl::SetRowHeight(int height) { view_->SetStoredRowHeight(height); }
int CTreeListCtrl::GetIndent() const { return view_->IndentWidth(); }
void CTreeListCtrl::SetIndent(int width) { view_->SetIndentWidth(width); }

int CTreeListCtrl::ColumnCount() const { return model_->ColumnCount(); }

int CTreeListCtrl::AddColumn(int index, const TreeListColumn& column) {
  if (index < 0) return -1;
  const int at = model_->InsertColumn(index, column);
  // The width goes to the position the model answers, not to the index asked for. A negative width
  // counts as 0.
  view_->header()->resizeSection(at, std::max(0, column.width));
  return at;
}

bool CTreeListCtrl::RemoveColumn(int index) {
  if (index < 0 || index >= ColumnCount()) return false;
  // Column 0 carries the tree, so removing it empties the whole control: first the items, then the
  // columns from the last to the first, which keeps the remaining indexes valid.
  if (index == 0) {
    if (!RemoveAllItems()) return false;
    while (ColumnCount() > 0) model_->RemoveColumn(ColumnCount() - 1);
    return true;
  }
  model_->RemoveColumn(index);
  return true;
}

int CTreeListCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < ColumnCount() ? view_->header()->sectionSize(column) : 0;
}

void CTreeListCtrl::SetColumnWidth(int column, int width) {
  if (column >= 0 && column < ColumnCount()) view_->header()->resizeSection(column, std::max(0, width));
}

// Only items that have a row are measured, so text below a collapsed parent does not count. A cell
// whose text area starts 40 pixels into the column and whose text is 85 wide needs 40 + 85 + 4 =
// 129. With no rows the column is set to 0. The answer is the width asked for, or -1 for a bad
// column.
int CTreeListCtrl::FitColumnWidth(int column) {
  if (column < 0 || column >= ColumnCount()) return -1;
  int widest = 0;
  for (int row = 0; row < model_->RowCountOfList(); ++row) {
    const CTreeItem* item = model_->ItemAtRow(row);
    const int text =
        QFontMetrics(view_->CellFont(item, column)).horizontalAdvance(model_->CellText(item, column));
    const QRect column0 = view_->ColumnRect(row, column);
    const QRect area = view_->CellTextArea(item, row, column);
    // Indent and images: where the text area starts inside the column.
    const int before = area.width() >= 6 ? area.left() - column0.left() : 0;
    widest = std::max(widest, before + text + 4);
  }
  SetColumnWidth(column, widest);
  return widest;
}

HTREEITEM CTreeListCtrl::AddItem(const TreeInsertItem& insert) {
  // Null and TVI_ROOT are passed on for the model to resolve; any other parent must be a known
  // item.
  if (insert.parent && insert.parent != TVI_ROOT && !Item(insert.parent)) return nullptr;
  return model_->Insert(insert);
}

HTREEITEM CTreeListCtrl::AddItem(const QString& text, HTREEITEM parent, HTREEITEM insertAfter,
                                 ItemParam param) {
  TreeInsertItem insert;
  insert.parent = parent;
  insert.insertAfter = insertAfter;
  // The mask names the two fields filled in below.
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.text = text;
  insert.item.param = param;
  return AddItem(insert);
}

bool CTreeListCtrl::RemoveItem(HTREEITEM item) {
  // TVI_ROOT stands for the whole tree, so it is handled before the lookup of an ordinary item.
  if (item == TVI_ROOT) return RemoveAllItems();
  CTreeItem* found = Item(item);
  if (!found) return false;
  model_->Remove(found);
  return true;
}

bool CTreeListCtrl::RemoveAllItems() {
  model_->RemoveAll();
  return true;
}

int CTreeListCtrl::ItemCount() const { return model_->ItemCount(); }
int CTreeListCtrl::RowCount() const { return model_->RowCountOfList(); }

// Row -1 answers the root handle instead of null, so callers have to tell TVI_ROOT from a real
// item before using it.
HTREEITEM CTreeListCtrl::ItemAtRow(int row) const { return row == -1 ? TVI_ROOT : model_->ItemAtRow(row); }

int CTreeListCtrl::RowOfItem(HTREEITEM item) const { return model_->RowOf(Item(item)); }

ItemParam CTreeListCtrl::GetItemParam(HTREEITEM item) const {
  const CTreeItem* found = Item(item);
  return found ? found->param : 0;
}

bool CTreeListCtrl::SetItemParam(HTREEITEM item, ItemParam param) {
  CTreeItem* found = Item(item);
  if (!found) return false;
  found->param = param;
  return true;
}

UINT CTreeListCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  const CTreeItem* found = Item(item);
  if (!found) return 0;
  // The view is the authority on selection and focus, so stored copies of these bits are thrown
  // away and read anew from the item's row. An item without a row reports neither.
  UINT state = found->state & ~(TVIS_SELECTED | TVIS_FOCUSED);
  const int row = model_->RowOf(found);
  if (row >= 0) {
    if (view_->IsRowSelected(row)) state |= TVIS_SELECTED;
    if (view_->FocusedRow() == row) state |= TVIS_FOCUSED;
  }
  return state & mask;
}

// Splits the state bits by who keeps them: selection and focus go to the view, expansion to
// ExpandItem, and the rest into the item. An item without a row ignores the first two. Focus can
// be given but not taken away here. The answer is true even if a listener cancelled the expansion.
bool CTreeListCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  CTreeItem* found = Item(item);
  if (!found) return false;
  const int row = model_->RowOf(found);
  if ((mask & TVIS_SELECTED) && row >= 0) view_->SetRowSelected(row, (state & TVIS_SELECTED) != 0);
  if ((mask & TVIS_FOCUSED) && row >= 0 && (state & TVIS_FOCUSED)) view_->SetFocusRow(row);
  if (mask & TVIS_EXPANDED) {
    const bool expand = (state & TVIS_EXPANDED) != 0;
    // ExpandItem emits its signals even when nothing changes, so it is called only for a real
    // change.
    if (expand != found->IsExpanded()) ExpandItem(found, expand ? TVE_EXPAND : TVE_COLLAPSE);
  }
  // With a mask of TVIS_SELECTED | TVIS_DROPHILITED only the drop bit is stored, and state bits
  // outside the mask keep their old value.
  const UINT stored = mask & ~(TVIS_SELECTED | TVIS_FOCUSED | TVIS_EXPANDED);
  found->state = (found->state & ~stored) | (state & stored);
  model_->ItemChanged(found);
  return true;
}

bool CTreeListCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  const CTreeItem* found = Item(item);
  if (!found) return false;
  image = found->image;
  selectedImage = found->selectedImage;
  return true;
}

bool CTreeListCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  return SetCellImage(item, image, selectedImage, 0);
}

bool CTreeListCtrl::SetItemColor(HTREEITEM item, const QColor& color, int column) {
  CTreeItem* found = Item(item);
  // Column 0 is accepted even before any column exists, since its cell is always there.
  if (!found || column < 0 || column >= std::max(1, ColumnCount())) return false;
  // An invalid colour removes the cell's own colour, which brings back the list's text colour.
  found->EnsureCell(column).color = color.isValid() ? std::optional<QColor>(color) : std::nullopt;
  model_->ItemChanged(found);
  return true;
}

std::optional<QColor> CTreeListCtrl::GetItemColor(HTREEITEM item, int column) const {
  const CTreeItem* found = Item(item);
  const TreeCell* cell = found ? found->Cell(column) : nullptr;
  // No value can mean an unknown item, a cell without content or a cell without a colour of its
  // own.
  return cell ? cell->color : std::nullopt;
}

bool CTreeListCtrl::IsItemDisabled(HTREEITEM item) const {
  const CTreeItem* found = Item(item);
  return found && found->disabled;
}

bool CTreeListCtrl::DisableItem(HTREEITEM item, bool disabled) {
  CTreeItem* found = Item(item);
  if (!found) return false;
  found->disabled = disabled;
  model_->ItemChanged(found);
  return true;
}

bool CTreeListCtrl::IsItemHidden(HTREEITEM item) const {
  const CTreeItem* found = Item(item);
  return found && found->hidden;
}

bool CTreeListCtrl::HideItem(HTREEITEM item, bool hidden) {
  CTreeItem* found = Item(item);
  if (!found) return false;
  model_->SetHidden(found, hidden);
  return true;
}

void CTreeListCtrl::SetTextCallback(std::function<QString(HTREEITEM)> callback) {
  model_->SetTextCallback(std::move(callback));
}

// Changes the parts named in the mask and leaves the others alone. Column 0 is refused because its
// text and images live in the item. The cell is created even with an empty mask, after which
// SetCellEditor accepts it.
bool CTreeListCtrl::SetCell(HTREEITEM item, int column, UINT mask, const QString& text, int image,
                            const QFont* font, const QColor& color) {
  CTreeItem* found = Item(item);
  if (!found || column < 1) return false;
  TreeCell& cell = found->EnsureCell(column);
  if (mask & OX_SUBITEM_IMAGE) cell.image = image;
  // A null font changes nothing here; SetCellFont with null is the way to clear one.
  if ((mask & OX_SUBITEM_FONT) && font) cell.font = *font;
  if (mask & OX_SUBITEM_COLOR) cell.color = color.isValid() ? std::optional<QColor>(color) : std::nullopt;
  if (mask & OX_SUBITEM_TEXT) cell.text = text;
  model_->ItemChanged(found);
  return true;
}

bool CTreeListCtrl::SetCellImage(HTREEITEM item, int image, int selectedImage, int column) {
  CTreeItem* found = Item(item);
  if (!found || column < 0) return false;
  // Only column 0 has a separate image for the selected state; for other columns selectedImage is
  // ignored.
  if (column == 0) {
    found->image = image;
    found->selectedImage = selectedImage;
  } else {
    found->EnsureCell(column).image = image;
  }
  model_->ItemChanged(found);
  return true;
}

bool CTreeListCtrl::SetCellFont(HTREEITEM item, const QFont* font, int column) {
  CTreeItem* found = Item(item);
  if (!found || column < 0) return false;
  TreeCell& cell = found->EnsureCell(column);
  cell.font = font ? std::optional<QFont>(*font) : std::nullopt;
  model_->ItemChanged(found);
  return true;
}

// A kind outside OXET_EDIT to OXET_NOEDIT keeps the present editor, but the choices are still
// replaced and the answer is true.
bool CTreeListCtrl::SetCellEditor(HTREEITEM item, int kind, const QStringList& choices, int column) {
  CTreeItem* found = Item(item);
  if (!found || column < 0) return false;
  // A cell beyond column 0 takes an editor only once it has had content.
  if (column > 0 && !found->Cell(column)) return false;
  TreeCell& cell = found->EnsureCell(column);
  if (kind >= OXET_EDIT && kind <= OXET_NOEDIT) cell.editor = kind;
  cell.choices = choices;
  return true;
}

// Also empties the cell's list of choices, since SetCellEditor overwrites it.
bool CTreeListCtrl::SetCellReadOnly(HTREEITEM item, int column) {
  return SetCellEditor(item, OXET_NOEDIT, {}, column);
}

int CTreeListCtrl::GetCellEditor(HTREEITEM item, int column) const {
  const CTreeItem* found = Item(item);
  const TreeCell* cell = found ? found->Cell(column) : nullptr;
  // -1 means there is no cell; a cell that was never given an editor answers OXET_EDIT.
  return cell ? cell->editor : -1;
}

QString CTreeListCtrl::GetCellText(HTREEITEM item, int column) const {
  const CTreeItem* found = Item(item);
  return found && column >= 0 ? model_->CellText(found, column) : QString();
}

bool CTreeListCtrl::SetCellText(HTREEITEM item, int column, const QString& text) {
  CTreeItem* found = Item(item);
  if (!found || column < 0) return false;
  if (column == 0) {
    found->text = text;
    // A text set directly replaces one supplied by callback, so the callback flag has to go with
    // it.
    found->textCallback = false;
    model_->ItemChanged(found);
    return true;
  }
  return SetCell(item, column, OX_SUBITEM_TEXT, text);
}

int CTreeListCtrl::HitTestRow(const QPoint& point, UINT* flags) const {
  return view_->HitTestRow(point, flags);
}

// Fills in the caller's hit record as well, both flags and item, and answers the same item.
HTREEITEM CTreeListCtrl::ItemAtPoint(TreeHitTestInfo& hit) const {
  const int row = view_->HitTestRow(hit.pt, &hit.flags);
  hit.item = model_->ItemAtRow(row);
  return hit.item;
}

// The handle must be valid even for relations that do not depend on it, which is why
// FirstSelectedItem passes TVI_ROOT. Relations fall into two groups: tree relations follow the
// links between items, while the visible and selected ones go by row and so skip items that have
// none.
HTREEITEM CTreeListCtrl::GetRelatedItem(HTREEITEM handle, UINT relation) const {
  CTreeItem* item = ItemOrRoot(handle);
  if (!item) return nullptr;
  const auto firstChild = [](const CTreeItem* parent) -> CTreeItem* {
    return parent && parent->HasChildItems() ? parent->Children().front().get() : nullptr;
  };
  const int row = model_->RowOf(item);
  const int rows = model_->RowCountOfList();
  switch (relation) {
    case TVGN_ROOT:
      // Answers the first item among the handle's own siblings; for the root itself that is the
      // first top-level item.
      return firstChild(item == model_->Root() ? item : item->Parent());
    case TVGN_NEXT:
      return item->NextSibling();
    case TVGN_PREVIOUS:
      return item->PreviousSibling();
    case TVGN_PARENT:
      // The internal root is not handed out, so a top-level item reports no parent.
      return item->Parent() == model_->Root() ? nullptr : item->Parent();
    case TVGN_CHILD:
      return firstChild(item);
    case TVGN_FIRSTVISIBLE:
      return model_->ItemAtRow(view_->indexAt(QPoint(0, 0)).row());
    case TVGN_NEXTVISIBLE:
      return row >= 0 ? model_->ItemAtRow(row + 1) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
      return row > 0 ? model_->ItemAtRow(row - 1) : nullptr;
    case TVGN_DROPHILITE:
      for (int r = row + 1; r < rows; ++r)
        if (model_->ItemAtRow(r)->state & TVIS_DROPHILITED) return model_->ItemAtRow(r);
      return nullptr;
    case TVGN_CARET: {
      const int focused = view_->FocusedRow();
      // The focused row counts as the caret only while it is also selected.
      return view_->IsRowSelected(focused) ? model_->ItemAtRow(focused) : nullptr;
    }
    case TVGN_FIRSTSELECTED:
      return model_->ItemAtRow(view_->NextSelectedRow(-1));
    case TVGN_NEXTSELECTED:
      return model_->ItemAtRow(view_->NextSelectedRow(row));
    default:
      return nullptr;
  }
}

HTREEITEM CTreeListCtrl::FirstSelectedItem() const { return GetRelatedItem(TVI_ROOT, TVGN_FIRSTSELECTED); }

std::vector<HTREEITEM> CTreeListCtrl::SelectedItems() const {
  std::vector<HTREEITEM> items;
  for (int row : view_->SelectedRows()) items.push_back(model_->ItemAtRow(row));
  return items;
}

// A negative column asks for the whole row. The view works in viewport coordinates, so the corner
// is mapped into this control's; the size needs no mapping. An item without a row gives an empty
// rectangle.
QRect CTreeListCtrl::GetItemRect(HTREEITEM item, int column) const {
  const int row = model_->RowOf(Item(item));
  if (row < 0) return QRect();
  const QRect rect = column < 0 ? view_->RowRect(row) : view_->ColumnRect(row, column);
  return QRect(view_->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

bool CTreeListCtrl::SelectCaret(HTREEITEM item) {
  // Null clears the caret, while an unknown item or one without a row is refused and leaves it as
  // it was.
  if (!item) {
    view_->SelectCaret(nullptr);
    return true;
  }
  CTreeItem* found = Item(item);
  if (!found || !model_->HasRow(found)) return false;
  view_->SelectCaret(found);
  return true;
}

void CTreeListCtrl::SelectAllItems() { view_->SelectAllRows(); }

// Keeps the mark on one target at a time: the old one loses it before the new one gets it, so
// choosing the same item again leaves it marked. Null only clears. A bad handle is refused before
// anything changes.
bool CTreeListCtrl::SelectDropTarget(HTREEITEM item) {
  CTreeItem* found = item ? Item(item) : nullptr;
  if (item && !found) return false;
  if (dropTarget_) {
    dropTarget_->state &= ~TVIS_DROPHILITED;
    model_->ItemChanged(dropTarget_);
  }
  dropTarget_ = found;
  if (found) {
    found->state |= TVIS_DROPHILITED;
    model_->ItemChanged(found);
  }
  return true;
}

// Collapsed ancestors are not opened for this, unlike in EnsureVisible; an item without a row
// answers false.
bool CTreeListCtrl::SelectFirstVisible(HTREEITEM item) {
  const int row = model_->RowOf(Item(item));
  if (row < 0) return false;
  view_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
  return true;
}

HTREEITEM CTreeListCtrl::GetAnchor() const {
  CTreeItem* anchor = view_->Anchor();
  return anchor == model_->Root() ? TVI_ROOT : anchor;
}

void CTreeListCtrl::ClearAnchor() { view_->SetAnchor(nullptr); }

bool CTreeListCtrl::EnsureVisible(HTREEITEM item, bool scrollToTop) {
  CTreeItem* found = Item(item);
  if (!found) return false;
  // Opens collapsed ancestors from the nearest parent upwards. If a listener cancels one of them
  // the answer is false, and those already opened stay open.
  for (CTreeItem* p = found->Parent(); p && p != model_->Root(); p = p->Parent())
    if (!p->IsExpanded() && !ExpandItem(p, TVE_EXPAND)) return false;
  // Looked up only now, because expanding the ancestors is what gives the item its row.
  const int row = model_->RowOf(found);
  if (row < 0) return false;
  view_->scrollTo(model_->index(row, 0),
                  scrollToTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
  return true;
}

// Asks listeners first, changes the model, then reports. Listeners receive the code as passed, so
// for TVE_TOGGLE they have to look at the item's state to learn the direction. An item already in
// the wanted state goes through the same steps and answers true.
bool CTreeListCtrl::ExpandItem(HTREEITEM item, UINT code) {
  CTreeItem* found = Item(item);
  if (!found) return false;
  bool expand = false;
  switch (code) {
    case TVE_COLLAPSE:
      expand = false;
      break;
    case TVE_EXPAND:
      expand = true;
      break;
    case TVE_TOGGLE:
      expand = !found->IsExpanded();
      break;
    default:
      return false;
  }
  bool cancel = false;
  emit itemExpanding(found, code, &cancel);
  if (cancel) return false;
  {
    // The inner scope releases the lock before itemExpanded is emitted, so listeners run with
    // painting and the cursor restored.
    RedrawLock lock(*this);
    model_->SetExpanded(found, expand);
  }
  emit itemExpanded(found, code);
  return true;
}

bool CTreeListCtrl::SortChildren(HTREEITEM item, bool recurse, bool ascending, const TreeCompareFunc& compare,
                                 ItemParam data) {
  // A null item means the root, which sorts the top-level items.
  CTreeItem* found = ItemOrRoot(item ? item : TVI_ROOT);
  if (!found) return false;
  RedrawLock lock(*this);
  model_->SortChildren(found, recurse, ascending, compare, data);
  return true;
}

// Shares the model's move routine with CopyItem; the last argument decides whether the item itself
// is moved or a copy is made. Both handles are checked before the lock, so a refused call causes
// no flicker.
HTREEITEM CTreeListCtrl::MoveItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM insertAfter) {
  CTreeItem* found = Item(item);
  CTreeItem* parent = model_->ResolveParent(newParent);
  if (!found || !parent) return nullptr;
  RedrawLock lock(*this);
  return model_->MoveItem(found, parent, insertAfter, false);
}

HTREEITEM CTreeListCtrl::CopyItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM insertAfter) {
  CTreeItem* found = Item(item);
  CTreeItem* parent = model_->ResolveParent(newParent);
  if (!found || !parent) return nullptr;
  RedrawLock lock(*this);
  return model_->MoveItem(found, parent, insertAfter, true);
}

// Stacks the selected rows without the gaps between them, showing column 0 only. With rows 2, 5
// and 7 selected at height 18 the picture is 54 tall and row 7 is drawn at 36. No selection gives
// a null pixmap.
QPixmap CTreeListCtrl::CreateDragImage() const {
  std::vector<int> rows;
  for (int r = 0; r < model_->RowCountOfList(); ++r)
    if (view_->IsRowSelected(r)) rows.push_back(r);
  const int height = view_->EffectiveRowHeight();
  const int width = std::max(1, GetColumnWidth(0));
  if (rows.empty()) return QPixmap();
  QPixmap image(width, height * static_cast<int>(rows.size()));
  image.fill(palette().color(QPalette::Base));
  QPainter painter(&image);
  const CImageList* images = view_->NormalImages();
  for (size_t i = 0; i < rows.size(); ++i) {
    const CTreeItem* item = model_->ItemAtRow(rows[i]);
    const int top = static_cast<int>(i) * height;
    int x = 0;
    if (images && images->IsValidIndex(item->image)) {
      // Centres the image in its row: a 16 high image in an 18 high row starts 1 pixel down.
      images->Draw(painter, item->image, QPoint(0, top + (height - images->ImageSize().height()) / 2));
      x += images->ImageSize().width();
    }
    painter.setFont(view_->CellFont(item, 0));
    painter.setPen(palette().color(QPalette::Text));
    // Leaves 2 pixels on either side of the text. With width 200 and a 16 wide image it runs from
    // 18 to 198.
    painter.drawText(QRect(x + 2, top, width - x - 4, height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, model_->ItemText(item));
  }
  return image;
}

bool CTreeListCtrl::BeginCellEdit(HTREEITEM item, int column) {
  return view_->BeginCellEdit(Item(item), column);
}

bool CTreeListCtrl::CanEditAtPoint(const TreeCellEdit& edit) const { return view_->CanEditAtPoint(edit); }

bool CTreeListCtrl::IsEditing() const { return view_->ActiveEditor() != nullptr; }

bool CTreeListCtrl::EndOpenEdit(RefusedEdit refused) { return view_->EndOpenEdit(refused); }

std::optional<TreeItemTipInfo> CTreeListCtrl::GetItemTipInfo(const QPoint& point) const {
  return view_->ItemTipInfo(point);
}

bool CTreeListCtrl::OnBeginCellEdit(const TreeCellEdit& edit) { return view_->OpenCellEditor(edit); }

bool CTreeListCtrl::OnEndCellEdit(const TreeCellEdit& edit) {
  // Without a text, or without a real row and column, nothing is written, yet the edit still ends
  // with true.
  if (edit.text && edit.row != -1 && edit.column >= 0) SetCellText(edit.item, edit.column, *edit.text);
  return true;
}

void CTreeListCtrl::OnLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint& point) {
  view_->setFocus();
  view_->SelectByClick(modifiers, point);
}

void CTreeListCtrl::OnLButtonDblClk(Qt::KeyboardModifiers, const QPoint& point) {
  UINT flags = 0;
  const int row = view_->HitTestRow(point, &flags);
  CTreeItem* item = model_->ItemAtRow(row);
  if (!item) return;
  // With full-row selection every point from the item's indent rightwards counts. For a row
  // starting at 0 with an indent of 38, x = 20 does nothing and x = 38 toggles. Otherwise the
  // click must hit the label or the icon.
  const bool onItem = view_->HasExtendedStyle(TVOXS_ROWSEL)
                          ? point.x() >= view_->RowRect(row).left() + view_->ItemIndent(item)
                          : (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) != 0;
  if (onItem && item->HasChildItems()) ExpandItem(item, TVE_TOGGLE);
}

void CTreeListCtrl::OnContextMenu(const QPoint&) {}

bool CTreeListCtrl::OnKeyDown(int, Qt::KeyboardModifiers) { return false; }

std::optional<QString> CTreeListCtrl::GetHelpTipText(const QPoint&) const { return std::nullopt; }
