#include "gui/treelist/TreeListView.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "gui/treelist/ItemTip.h"
#include "gui/treelist/TreeListDelegate.h"
#include "gui/treelist/TreeListHeader.h"

namespace {

// The typed text is emptied this long after the last key.
constexpr int kTypeAheadResetMs = 500;
// How long the pointer rests on a cell before its item tip shows.
constexpr int kItemTipDelayMs = 400;
constexpr int kTextMargin = 2;

bool IsTypeAheadKey(int key) { return key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde; }

}  // namespace

CTreeListView::CTreeListView(CTreeListModel* model, QWidget* parent)
    : QTreeView(parent),
      model_(model),
      delegate_(new CTreeListDelegate(this)),
      header_(new CTreeListHeader(model, this)),
      tip_(new CItemTip(this)) {
  setHeader(header_);
  setModel(model_);
  setItemDelegate(delegate_);
  setRootIsDecorated(false);
  setIndentation(0);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setMouseTracking(true);
  header_->setStretchLastSection(false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setMinimumSectionSize(0);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  typeAheadTimer_.setObjectName("typeAheadTimer");
  typeAheadTimer_.setInterval(kTypeAheadResetMs);
  connect(&typeAheadTimer_, &QTimer::timeout, this, [this] { typed_.clear(); });
  // A second click waits out the double-click time before it starts an edit.
  labelEditTimer_.setObjectName("labelEditTimer");
  labelEditTimer_.setSingleShot(true);
  connect(&labelEditTimer_, &QTimer::timeout, this, [this] {
    const int row = model_->RowOf(labelEditItem_);
    labelEditItem_ = nullptr;
    if (row < 0 || FocusedRow() != row || !IsRowSelected(row) || !HasTreeStyle(TVS_EDITLABELS)) return;
    clickPoint_ = labelEditPoint_;
    RequestLabelEdit(row);
  });
  tipTimer_.setObjectName("itemTipTimer");
  tipTimer_.setSingleShot(true);
  tipTimer_.setInterval(kItemTipDelayMs);
  connect(&tipTimer_, &QTimer::timeout, this, [this] { ShowItemTipAt(tipPoint_); });

  // A scroll-bar action first gives the control the focus.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { setFocus(); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { setFocus(); });

  connect(model_, &CTreeListModel::itemDeleting, this, [this](HTREEITEM item, ItemParam) {
    if (item == model_->Root() || item == anchor_ || (anchor_ && item->IsAncestorOf(anchor_)))
      anchor_ = nullptr;
    if (item == model_->Root() || item == labelEditItem_ ||
        (labelEditItem_ && item->IsAncestorOf(labelEditItem_))) {
      labelEditTimer_.stop();
      labelEditItem_ = nullptr;
    }
    const auto goes = [this, item](const CTreeItem* edited) {
      return item == model_->Root() || item == edited || (edited && item->IsAncestorOf(edited));
    };
    if (waitingEnd_ && goes(waitingEnd_->item)) waitingEnd_.reset();
    if (activeEditor_ && goes(openEdit_.item)) DropOpenEdit();
    tip_->hide();
  });
  ApplyStyles(0, 0);
}

CTreeListView::~CTreeListView() = default;

void CTreeListView::ApplyStyles(DWORD treeStyle, DWORD extendedStyle) {
  treeStyle_ = treeStyle;
  extendedStyle_ = extendedStyle;
  setSelectionMode(HasExtendedStyle(TVOXS_MULTISEL) ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  setHeaderHidden(!HasExtendedStyle(TVOXS_COLUMNHDR));
  const Qt::ScrollBarPolicy bars =
      HasExtendedStyle(TVOXS_NOSCROLL) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  setVerticalScrollBarPolicy(bars);
  setHorizontalScrollBarPolicy(bars);
  header_->setSectionsClickable(!HasExtendedStyle(TVOXS_NOSORTHEADER));
  if (!HasExtendedStyle(TVOXS_ITEMTIPS)) {
    tipTimer_.stop();
    tip_->hide();
  }
  viewport()->update();
}

const CImageList* CTreeListView::SetImageList(const CImageList* list, int kind) {
  const CImageList** slot = kind == TVSIL_NORMAL  ? &normalImages_
                            : kind == TVSIL_STATE ? &stateImages_
                                                  : nullptr;
  if (!slot) return nullptr;
  const CImageList* previous = *slot;
  *slot = list;
  if (kind == TVSIL_NORMAL) header_->SetImages(list);
  doItemsLayout();
  viewport()->update();
  return previous;
}

void CTreeListView::SetStoredRowHeight(int height) {
  storedRowHeight_ = std::max(0, height);
  // The rows are measured again with the new height.
  doItemsLayout();
  viewport()->update();
}

int CTreeListView::MeasuredRowHeight() const {
  int height = fontMetrics().height() + 2;
  if (normalImages_) height = std::max(height, normalImages_->ImageSize().height());
  if (stateImages_) height = std::max(height, stateImages_->ImageSize().height());
  return height;
}

int CTreeListView::EffectiveRowHeight() const { return std::max(storedRowHeight_, MeasuredRowHeight()); }

int CTreeListView::ItemIndent(const CTreeItem* item) const {
  int levels = item->Level();
  const bool noDecoration = !HasTreeStyle(TVS_HASLINES | TVS_HASBUTTONS);
  if (noDecoration || !HasTreeStyle(TVS_LINESATROOT)) --levels;
  return std::max(0, levels) * indentWidth_;
}

QModelIndex CTreeListView::RowIndex(int row) const { return model_->index(row, 0); }

QRect CTreeListView::RowRect(int row) const {
  const QRect visual = visualRect(RowIndex(row));
  if (!visual.isValid() && model_->ColumnCount() == 0) return QRect();
  const int width = header_->length();
  return QRect(-horizontalOffset(), visual.top(), width, visual.height());
}

QRect CTreeListView::ColumnRect(int row, int column) const {
  const QRect rowRect = RowRect(row);
  if (column < 0 || column >= model_->ColumnCount()) return QRect();
  return QRect(header_->sectionViewportPosition(column), rowRect.top(), header_->sectionSize(column),
               rowRect.height());
}

QFont CTreeListView::CellFont(const CTreeItem* item, int column) const {
  const TreeCell* cell = item->Cell(column);
  return cell && cell->font ? *cell->font : font();
}

int CTreeListView::StateImageIndex(const CTreeItem* item) {
  return static_cast<int>((item->state & TVIS_STATEIMAGEMASK) >> 12) - 1;
}

int CTreeListView::StateImageWidth(const CTreeItem* item) const {
  return stateImages_ && stateImages_->IsValidIndex(StateImageIndex(item)) ? stateImages_->ImageSize().width()
                                                                           : 0;
}

int CTreeListView::Column0TextLeft(const CTreeItem* item, int columnLeft) const {
  const int image = normalImages_ && normalImages_->Count() > 0 ? normalImages_->ImageSize().width() : 0;
  return columnLeft + ItemIndent(item) + StateImageWidth(item) + image;
}

QRect CTreeListView::CellImageRect(const CTreeItem* item, int row, int column) const {
  const QRect cellRect = ColumnRect(row, column);
  if (column == 0) {
    const int x = cellRect.left() + ItemIndent(item) + StateImageWidth(item);
    if (!normalImages_ || normalImages_->Count() == 0) return QRect();
    const QSize size = normalImages_->ImageSize();
    return QRect(x, cellRect.top() + (cellRect.height() - size.height()) / 2, size.width(), size.height());
  }
  const TreeCell* cell = item->Cell(column);
  if (!cell || cell->image < 0 || !normalImages_ || !normalImages_->IsValidIndex(cell->image)) return QRect();
  const QSize size = normalImages_->ImageSize();
  const int y = cellRect.top() + (cellRect.height() - size.height()) / 2;
  // An image without text sits in the middle of its cell.
  if (cell->text.isEmpty())
    return QRect(cellRect.left() + (cellRect.width() - size.width()) / 2, y, size.width(), size.height());
  return QRect(cellRect.left() + kTextMargin, y, size.width(), size.height());
}

QRect CTreeListView::CellTextArea(const CTreeItem* item, int row, int column) const {
  QRect area = ColumnRect(row, column);
  if (area.isNull()) return area;
  if (column == 0) {
    area.setLeft(Column0TextLeft(item, area.left()));
  } else {
    const QRect image = CellImageRect(item, row, column);
    if (!image.isNull()) {
      const TreeCell* cell = item->Cell(column);
      if (cell && !cell->text.isEmpty()) area.setLeft(image.right() + 1);
    }
  }
  if (area.width() < 6) area.adjust(-4, -4, 4, 4);
  return area;
}

QRect CTreeListView::Column0TextRect(const CTreeItem* item, int row) const {
  const QRect column = ColumnRect(row, 0);
  QRect area = column;
  area.setLeft(Column0TextLeft(item, column.left()));
  const int textWidth =
      QFontMetrics(CellFont(item, 0)).horizontalAdvance(model_->ItemText(item)) + 2 * kTextMargin;
  area.setWidth(std::max(0, std::min(textWidth, column.right() + 1 - area.left())));
  return area;
}

int CTreeListView::ColumnAtX(int x) const {
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (header_->isSectionHidden(logical)) continue;
    const int left = header_->sectionViewportPosition(logical);
    if (x >= left && x < left + header_->sectionSize(logical)) return logical;
  }
  return -1;
}

int CTreeListView::HitTestRow(QPoint point, UINT* flags) const {
  UINT hit = TVHT_NOWHERE;
  int row = -1;
  const int rows = model_->RowCountOfList();
  const int width = header_->length() - horizontalOffset();
  if (rows > 0 && point.y() >= 0) {
    const QRect first = RowRect(0);
    const int height = EffectiveRowHeight();
    if (point.y() >= first.top() && height > 0) {
      const int candidate = (point.y() - first.top()) / height;
      if (candidate < rows) row = candidate;
    }
  }
  if (row >= 0 && (point.x() < -horizontalOffset() || point.x() >= width)) {
    hit = point.x() < 0 ? TVHT_TOLEFT : TVHT_TORIGHT;
    row = -1;
  } else if (row >= 0) {
    const CTreeItem* item = model_->ItemAtRow(row);
    const QRect column = ColumnRect(row, 0);
    const QRect text = Column0TextRect(item, row);
    const QRect image = CellImageRect(item, row, 0);
    const int indentEnd = column.left() + ItemIndent(item);
    const QRect stateImage(indentEnd, column.top(), StateImageWidth(item), column.height());
    const bool inColumn0 = point.x() >= column.left() && point.x() <= column.right();
    const bool onButton = HasTreeStyle(TVS_HASBUTTONS) && item->children != 0 && point.x() < indentEnd &&
                          point.x() >= indentEnd - indentWidth_;
    hit = TVHT_ONITEM;
    if (inColumn0 && text.width() > 0 && text.contains(point))
      hit |= TVHT_ONITEMLABEL;
    else if (inColumn0 && !image.isNull() && point.x() >= image.left() && point.x() <= image.right())
      hit |= TVHT_ONITEMICON;
    else if (inColumn0 && stateImage.width() > 0 && stateImage.contains(point))
      hit |= TVHT_ONITEMSTATEICON;
    else if (onButton)
      hit |= TVHT_ONITEMBUTTON;
    else
      hit |= TVHT_TORIGHT;
  } else if (point.y() < 0) {
    hit = TVHT_ABOVE;
  } else if (rows > 0 && point.y() >= RowRect(rows - 1).bottom() + 1) {
    hit = TVHT_BELOW;
  } else if (point.x() < 0) {
    hit = TVHT_TOLEFT;
  } else if (point.x() >= width) {
    hit = TVHT_TORIGHT;
  }
  if (flags) *flags = hit;
  return row;
}

bool CTreeListView::IsRowSelected(int row) const {
  return row >= 0 && selectionModel()->isRowSelected(row, QModelIndex());
}

int CTreeListView::NextSelectedRow(int row) const {
  // Within a range the next row is the answer; only a gap needs the ranges.
  if (IsRowSelected(row + 1)) return row + 1;
  for (;;) {
    int next = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
      const int candidate = std::max(range.top(), row + 1);
      if (candidate <= range.bottom() && (next < 0 || candidate < next)) next = candidate;
    }
    // A range of some columns only does not make its rows selected.
    if (next < 0 || IsRowSelected(next)) return next;
    row = next;
  }
}

std::vector<int> CTreeListView::SelectedRows() const {
  const int rows = model_->RowCountOfList();
  const int lastColumn = model_->columnCount() - 1;
  std::vector<char> selected(static_cast<size_t>(rows), 0);
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    // A range of some columns only does not make its rows selected.
    const bool wholeRows = range.left() == 0 && range.right() == lastColumn;
    for (int row = std::max(range.top(), 0); row <= std::min(range.bottom(), rows - 1); ++row)
      if (!selected[row] && (wholeRows || IsRowSelected(row))) selected[row] = 1;
  }
  std::vector<int> result;
  for (int row = 0; row < rows; ++row)
    if (selected[row]) result.push_back(row);
  return result;
}

void CTreeListView::SetRowSelected(int row, bool selected) {
  if (row < 0 || row >= model_->RowCountOfList()) return;
  if (!HasExtendedStyle(TVOXS_MULTISEL) && selected) {
    selectionModel()->select(RowIndex(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return;
  }
  selectionModel()->select(
      RowIndex(row),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

int CTreeListView::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void CTreeListView::SetFocusRow(int row) {
  if (row < 0) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  selectionModel()->setCurrentIndex(RowIndex(row), QItemSelectionModel::NoUpdate);
}

void CTreeListView::ClearSelectionOfRows() { selectionModel()->clearSelection(); }

void CTreeListView::ListClick(int row, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    SetRowSelected(row, !IsRowSelected(row));
  } else {
    ClearSelectionOfRows();
    SetRowSelected(row, true);
  }
  SetFocusRow(row);
}

void CTreeListView::SelectByClick(Qt::KeyboardModifiers modifiers, QPoint point) {
  if (!HasExtendedStyle(TVOXS_MULTISEL)) modifiers &= ~(Qt::ControlModifier | Qt::ShiftModifier);
  UINT flags = 0;
  const int row = HitTestRow(point, &flags);
  // The root stands before the first row.
  CTreeItem* clicked = row >= 0 ? model_->ItemAtRow(row) : model_->Root();
  bool onRow = false;
  if (row >= 0) {
    if (HasExtendedStyle(TVOXS_ROWSEL)) {
      QRect bounds = RowRect(row);
      bounds.setLeft(bounds.left() + ItemIndent(clicked));
      onRow = bounds.contains(point);
    } else {
      onRow = (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON)) != 0 &&
              (flags & TVHT_TORIGHT) == 0;
    }
  }
  const int firstRow = NextSelectedRow(-1);
  CTreeItem* firstSelected = model_->ItemAtRow(firstRow);

  if (modifiers & Qt::ControlModifier) {
    const bool wasSelected = IsRowSelected(row);
    const bool firstWasSelected = firstSelected != nullptr;
    if (clicked == firstSelected) ClearSelectionOfRows();
    if (onRow) ListClick(row, Qt::ControlModifier);
    if (firstSelected && firstSelected != clicked) SetRowSelected(firstRow, firstWasSelected);
    SetRowSelected(row, !wasSelected);
    if (row >= 0) SetFocusRow(row);
    anchor_ = clicked;
    return;
  }
  if (modifiers & Qt::ShiftModifier) {
    if (!anchor_) anchor_ = firstSelected;
    if (firstSelected && clicked == firstSelected) ClearSelectionOfRows();
    if (onRow) ListClick(row, Qt::NoModifier);
    if (anchor_)
      SelectRange(anchor_, clicked);
    else if (!onRow)
      ClearSelectionOfRows();
    return;
  }
  anchor_ = nullptr;
  if (onRow) {
    const bool wasFocusedSelection = IsRowSelected(row) && FocusedRow() == row;
    ListClick(row, Qt::NoModifier);
    if (wasFocusedSelection && HasTreeStyle(TVS_EDITLABELS) && !activeEditor_) {
      labelEditItem_ = clicked;
      labelEditPoint_ = point;
      labelEditTimer_.start(QApplication::doubleClickInterval());
    }
  } else {
    SelectCaret(nullptr);
    anchor_ = nullptr;
  }
}

void CTreeListView::SelectRange(CTreeItem* from, CTreeItem* to) {
  const int toRow = model_->RowOf(to);
  if (toRow >= 0) {
    SetFocusRow(toRow);
    SetRowSelected(toRow, true);
  }
  const int fromRow = model_->RowOf(from);
  // The root stands before the first row; an end without a row selects nothing past it.
  const int a = from == model_->Root() ? -1 : fromRow;
  const int b = to == model_->Root() ? -1 : toRow;
  if ((from != model_->Root() && a < 0) || (to != model_->Root() && b < 0)) return;
  const int low = std::max(0, std::min(a, b));
  const int high = std::min(std::max(a, b), model_->RowCountOfList() - 1);
  // One range: the selection model answers per range, so a range per row makes every later look slow.
  QItemSelection selection;
  if (low <= high) selection.select(RowIndex(low), RowIndex(high));
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CTreeListView::SelectAllRows() {
  if (model_->RowCountOfList() == 0) return;
  if (!HasExtendedStyle(TVOXS_MULTISEL)) {
    SetRowSelected(0, true);
    return;
  }
  selectionModel()->select(QItemSelection(RowIndex(0), RowIndex(model_->RowCountOfList() - 1)),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CTreeListView::SelectCaret(CTreeItem* item) {
  if (!item) {
    if (HasExtendedStyle(TVOXS_MULTISEL)) ClearSelectionOfRows();
    return;
  }
  const int row = model_->RowOf(item);
  if (row < 0) return;
  SetFocusRow(row);
  SetRowSelected(row, true);
}

bool CTreeListView::BeginCellEdit(CTreeItem* item, int column) {
  if (!HasTreeStyle(TVS_EDITLABELS) || !model_->IsItem(item) || column < 0 || column >= model_->ColumnCount())
    return false;
  const int row = model_->RowOf(item);
  if (row < 0) return false;
  // Taking the focus would end the open edit; a second edit is refused instead.
  if (activeEditor_) return false;
  const QRect columnRect = ColumnRect(row, column);
  const int x = column == 0 ? Column0TextRect(item, row).center().x()
                            : (columnRect.left() + columnRect.right() + 1) / 2;
  clickPoint_ = QPoint(x, columnRect.top() + columnRect.height() / 2);
  setFocus();
  RequestLabelEdit(row);
  return true;
}

void CTreeListView::RequestLabelEdit(int row) {
  // The last edit's end step runs before the next edit begins.
  RunWaitingEndStep();
  TreeCellEdit edit;
  edit.item = model_->ItemAtRow(row);
  edit.row = row;
  if (!edit.item) return;
  if (hooks_.beginEdit)
    hooks_.beginEdit(edit);
  else
    OpenCellEditor(edit);
}

std::optional<int> CTreeListView::EditColumnAtClickPoint(const TreeCellEdit& edit) const {
  CTreeItem* item = model_->ItemAtRow(edit.row);
  if (!item || item != edit.item || item->disabled) return std::nullopt;
  const int column = ColumnAtX(clickPoint_.x());
  if (column < 0 || (column > 0 && !item->Cell(column))) return std::nullopt;
  if (!CellTextArea(item, edit.row, column).contains(clickPoint_)) return std::nullopt;
  const TreeCell* cell = item->Cell(column);
  if (!cell || cell->editor == OXET_NOEDIT) return std::nullopt;
  return column;
}

bool CTreeListView::CanEditAtPoint(const TreeCellEdit& edit) const {
  return !activeEditor_ && EditColumnAtClickPoint(edit).has_value();
}

bool CTreeListView::OpenCellEditor(const TreeCellEdit& edit) {
  if (activeEditor_) return false;
  const std::optional<int> column = EditColumnAtClickPoint(edit);
  if (!column) return false;
  editingColumn_ = *column;
  const QModelIndex index = model_->index(edit.row, *column);
  scrollTo(index);
  openEdit_ = edit;
  openEdit_.column = *column;
  committedText_.reset();
  committedChoice_ = -1;
  openingEditor_ = true;
  const bool opened = QTreeView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
  openingEditor_ = false;
  if (!opened) {
    editingColumn_ = -1;
    return false;
  }
  activeEditor_ = indexWidget(index);
  if (!activeEditor_) activeEditor_ = viewport()->findChild<QWidget*>("cellEditor");
  return true;
}

bool CTreeListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (openingEditor_) return QTreeView::edit(index, trigger, event);
  // The view's own edit starts (F2) go through the control's begin step.
  if (trigger == QAbstractItemView::EditKeyPressed && HasTreeStyle(TVS_EDITLABELS) && index.isValid()) {
    RequestLabelEdit(index.row());
    return true;
  }
  return false;
}

void CTreeListView::commitData(QWidget* editor) {
  committedText_ = CTreeListDelegate::EditorText(editor);
  committedChoice_ = CTreeListDelegate::EditorChoice(editor);
}

void CTreeListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // A box that the end step shows takes the focus, and the window's way back to the front may pass
  // a moment with no active window: neither closes the editor, held open on its refused value.
  if (editor == activeEditor_ && (endingOpenEdit_ || (refusedOpen_ && !editor->isActiveWindow()))) return;
  refusedOpen_ = false;
  // An edit never moves on to another cell by itself.
  if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
    hint = QAbstractItemDelegate::NoHint;
  QTreeView::closeEditor(editor, hint);
  if (editor != activeEditor_) return;
  RunWaitingEndStep();
  TreeCellEdit ended = openEdit_;
  ended.text = committedText_;
  ended.choice = committedText_ ? committedChoice_ : -1;
  activeEditor_ = nullptr;
  committedText_.reset();
  committedChoice_ = -1;
  setFocus();
  // Queued: the end step may show a box, which must not run inside the editor's key or focus event.
  waitingEnd_ = ended;
  QMetaObject::invokeMethod(
      this, [this] { RunWaitingEndStep(); }, Qt::QueuedConnection);
}

void CTreeListView::RunWaitingEndStep() {
  if (!waitingEnd_) return;
  const TreeCellEdit ended = *std::exchange(waitingEnd_, std::nullopt);
  if (hooks_.endEdit && (!ended.item || model_->IsItem(ended.item))) hooks_.endEdit(ended);
  editingColumn_ = -1;
}

void CTreeListView::DropOpenEdit() {
  QWidget* editor = std::exchange(activeEditor_, nullptr);
  refusedOpen_ = false;
  committedText_.reset();
  committedChoice_ = -1;
  editingColumn_ = -1;
  if (editor) QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CTreeListView::EndOpenEdit(RefusedEdit refused) {
  RunWaitingEndStep();
  const QPointer<QWidget> editor = activeEditor_;
  if (!editor) return true;
  TreeCellEdit ended = openEdit_;
  ended.text = CTreeListDelegate::EditorText(editor);
  ended.choice = CTreeListDelegate::EditorChoice(editor);
  bool taken = true;
  if (hooks_.endEdit && model_->IsItem(ended.item)) {
    endingOpenEdit_ = true;
    taken = hooks_.endEdit(ended);
    endingOpenEdit_ = false;
  }
  if (!editor || activeEditor_ != editor) return taken;
  if (!taken && refused == RefusedEdit::KeepOpen) {
    refusedOpen_ = true;
    editor->setFocus();
    return false;
  }
  DropOpenEdit();
  return taken;
}

void CTreeListView::mousePressEvent(QMouseEvent* event) {
  tip_->hide();
  labelEditTimer_.stop();
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (hooks_.leftButtonDown)
      hooks_.leftButtonDown(event->modifiers(), point);
    else
      SelectByClick(event->modifiers(), point);
    event->accept();
    return;
  }
  // Right and middle presses on a row: the list's own handling selects it.
  const int row = HitTestRow(point);
  if (row >= 0) {
    if (!IsRowSelected(row)) ListClick(row, Qt::NoModifier);
    SetFocusRow(row);
  }
  setFocus();
  event->accept();
}

void CTreeListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void CTreeListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return mousePressEvent(event);
  labelEditTimer_.stop();
  if (hooks_.leftButtonDoubleClick) hooks_.leftButtonDoubleClick(event->modifiers(), point);
  event->accept();
}

void CTreeListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (HasExtendedStyle(TVOXS_ITEMTIPS)) {
    if (tip_->isVisible() && !tip_->Info().rect.contains(point)) tip_->hide();
    tipPoint_ = point;
    tipTimer_.start();
  }
  // Dragging with a button held does not select rows as the view would.
  event->accept();
}

void CTreeListView::leaveEvent(QEvent* event) {
  // A window mapped under the pointer (a tip) sends a leave that is none.
  if (!viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
    tipTimer_.stop();
    tip_->hide();
  }
  QTreeView::leaveEvent(event);
}

void CTreeListView::keyPressEvent(QKeyEvent* event) {
  if (hooks_.keyDown && hooks_.keyDown(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  TypeAhead(event->key(), event->modifiers());
  QTreeView::keyPressEvent(event);
}

void CTreeListView::TypeAhead(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return;
  if (model_->RowCountOfList() < 2 || !IsTypeAheadKey(key)) return;
  typeAheadTimer_.stop();
  typed_ += QChar(key).toUpper();
  const int found = FindTypedRow();
  if (found >= 0) {
    ClearSelectionOfRows();
    SelectCaret(model_->ItemAtRow(found));
    scrollTo(RowIndex(found));
  }
  typeAheadTimer_.start();
}

bool CTreeListView::RowMatchesTyped(int row) const {
  return model_->ItemText(model_->ItemAtRow(row)).toUpper().startsWith(typed_);
}

int CTreeListView::FindTypedRow() const {
  const int rows = model_->RowCountOfList();
  const int focused = FocusedRow();
  if (focused < 0) {
    for (int r = 0; r < rows; ++r)
      if (RowMatchesTyped(r)) return r;
    return -1;
  }
  // Two or more characters may stay on the focused row; one moves on from it.
  if (typed_.size() >= 2 && RowMatchesTyped(focused)) return focused;
  for (int step = 1; step < rows; ++step) {
    const int r = (focused + step) % rows;
    if (RowMatchesTyped(r)) return r;
  }
  return -1;
}

void CTreeListView::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  // The editor held open on a refused value keeps the keyboard when the window comes back.
  if (activeEditor_ && refusedOpen_) activeEditor_->setFocus();
  viewport()->update();
}

void CTreeListView::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  viewport()->update();
}

void CTreeListView::contextMenuEvent(QContextMenuEvent* event) {
  if (hooks_.contextMenu) hooks_.contextMenu(event->pos());
  event->accept();
}

bool CTreeListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Help tips are the owner's, shown at the pointer, apart from item tips.
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<QString> text = hooks_.helpTip ? hooks_.helpTip(help->pos()) : std::nullopt;
    if (text && !text->isEmpty())
      QToolTip::showText(help->globalPos(), *text, viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return QTreeView::viewportEvent(event);
}

std::optional<TreeItemTipInfo> CTreeListView::ItemTipInfo(QPoint point) const {
  const int row = HitTestRow(point);
  if (row < 0) return std::nullopt;
  const CTreeItem* item = model_->ItemAtRow(row);
  const int column = ColumnAtX(point.x());
  if (column < 0 || (column > 0 && !item->Cell(column))) return std::nullopt;
  const QRect area = CellTextArea(item, row, column);
  if (!area.contains(point)) return std::nullopt;
  const QString text = model_->CellText(item, column);
  const QFont font = CellFont(item, column);
  if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) + 2 * kTextMargin <= area.width())
    return std::nullopt;
  TreeItemTipInfo info;
  info.text = text;
  info.font = font;
  info.color = delegate_->TextColor(item, column, false);
  info.rect = area;
  info.format = model_->Column(column).format;
  return info;
}

void CTreeListView::ShowItemTipAt(QPoint point) {
  if (!HasExtendedStyle(TVOXS_ITEMTIPS) || activeEditor_) return tip_->hide();
  const std::optional<TreeItemTipInfo> info = ItemTipInfo(point);
  if (!info) return tip_->hide();
  tip_->ShowTip(*info, viewport()->mapToGlobal(info->rect.topLeft()));
}

void CTreeListView::RepaintItem(const CTreeItem* item) {
  const int row = model_->RowOf(item);
  if (row >= 0) viewport()->update(RowRect(row).adjusted(0, 0, viewport()->width(), 0));
}

void CTreeListView::drawRow(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const {
  const int row = index.row();
  const CTreeItem* item = model_->ItemAtRow(row);
  if (!item) return;
  const bool focus = hasFocus();
  const bool selected = IsRowSelected(row) || (item->state & TVIS_DROPHILITED) != 0;
  const bool highlighted = (focus || HasTreeStyle(TVS_SHOWSELALWAYS)) && selected;
  const QRect rowRect = RowRect(row);
  const int indent = ItemIndent(item);
  const QColor shadow = palette().color(QPalette::Dark);

  // Background of the indent area, then the tree lines and the button.
  const QRect column0 = ColumnRect(row, 0);
  painter->fillRect(QRect(rowRect.left(), rowRect.top(), indent, rowRect.height()),
                    delegate_->BackgroundColor(false));
  if (HasTreeStyle(TVS_HASLINES) && indent > 0) {
    QPen pen(shadow, 1, Qt::DotLine);
    painter->setPen(pen);
    const int x = column0.left() + indent - indentWidth_ / 2;
    const int midY = rowRect.top() + rowRect.height() / 2;
    const bool hasNext = item->NextSibling() != nullptr;
    painter->drawLine(x, rowRect.top(), x, hasNext ? rowRect.bottom() : midY);
    painter->drawLine(x, midY, column0.left() + indent, midY);
  }
  if (HasTreeStyle(TVS_HASBUTTONS) && item->children != 0 && indent > 0) {
    const int side = std::max(9, rowRect.height() / 2) | 1;
    const QRect button(column0.left() + indent - (indentWidth_ + side) / 2,
                       rowRect.top() + (rowRect.height() - side) / 2, side - 1, side - 1);
    painter->fillRect(button, delegate_->BackgroundColor(false));
    painter->setPen(shadow);
    painter->drawRect(button);
    painter->setPen(palette().color(QPalette::Text));
    const QPoint c = button.center();
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    if (!item->IsExpanded()) painter->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
  }

  for (int visual = 0; visual < header_->count(); ++visual) {
    const int column = header_->logicalIndex(visual);
    if (header_->isSectionHidden(column)) continue;
    CTreeListDelegate::Cell cell;
    cell.rect = ColumnRect(row, column);
    if (column == 0) cell.rect.setLeft(cell.rect.left() + indent);
    if (cell.rect.width() <= 0) continue;
    cell.item = item;
    cell.row = row;
    cell.column = column;
    cell.highlighted = highlighted && (column == 0 || HasExtendedStyle(TVOXS_FULLROWSEL));
    delegate_->PaintCell(*painter, cell);
    if (HasExtendedStyle(TVOXS_VGRID)) {
      painter->setPen(palette().color(QPalette::Mid));
      painter->drawLine(cell.rect.right(), cell.rect.top(), cell.rect.right(), cell.rect.bottom());
    }
  }
  // The rest of the row right of the last column.
  const int right = rowRect.right() + 1;
  if (right < viewport()->width())
    painter->fillRect(QRect(right, rowRect.top(), viewport()->width() - right, rowRect.height()),
                      delegate_->BackgroundColor(false));
  if (HasExtendedStyle(TVOXS_HGRID)) {
    painter->setPen(palette().color(QPalette::Mid));
    const int left = HasExtendedStyle(TVOXS_HGRID_WHOLE) ? 0 : column0.left() + indent;
    painter->drawLine(left, rowRect.bottom(), rowRect.right(), rowRect.bottom());
  }
  if (focus && FocusedRow() == row) {
    const QRect text = Column0TextRect(item, row);
    QRect frame = text;
    if (HasExtendedStyle(TVOXS_FULLROWSEL))
      frame = QRect(QPoint(text.left(), rowRect.top()), rowRect.bottomRight());
    if (frame.width() > 0) {
      QPen pen(palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine);
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(frame.adjusted(0, 0, -1, -1));
    }
  }
}
