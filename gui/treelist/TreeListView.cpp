/*
 * Shows the model's rows in a QTreeView but replaces Qt's handling of mouse presses, edit starts
 * and edit ends with the control's own. Left presses go to the owner's hook or to SelectByClick,
 * and a second click on the focused row arms a timer that may start an edit. An edit runs from
 * RequestLabelEdit through the begin hook to OpenCellEditor, and from commitData and closeEditor
 * to the end hook, with session_ holding its state between the steps. clickPoint_ decides which
 * column is edited, so it must be set before an edit is requested.
 */
#include "gui/treelist/TreeListView.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "gui/treelist/ItemTip.h"
#include "gui/treelist/TreeListDelegate.h"
#include "gui/treelist/TreeListHeader.h"

namespace {

// How long the pointer rests on a cell before its item tip shows.
constexpr int kItemTipDelayMs = 400;

}  // namespace

CTreeListView::CTreeListView(CTreeListModel* model, QWidget* parent)
    : QTreeView(parent),
      model_(model),
      delegate_(new CTreeListDelegate(this)),
      header_(new CTreeListHeader(model, this)),
      tip_(new CItemTip(this)) {
  setHeader(header_);
  setModel(model_);
  // Qt creates the selection model in setModel, so the selection rules can only be built after it.
  selection_ = std::make_unique<CTreeListSelection>(model_, selectionModel());
  setItemDelegate(delegate_);
  // The model already lists just the visible rows in display order, so Qt's own branches,
  // indentation and expanding stay off.
  setRootIsDecorated(false);
  setIndentation(0);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Without tracking, Qt sends move events only while a button is held, and item tips would not
  // start on a resting pointer.
  setMouseTracking(true);
  header_->setStretchLastSection(false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setMinimumSectionSize(0);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // A second click waits out the double-click time before it starts an edit.
  labelEditTimer_.setObjectName("labelEditTimer");
  labelEditTimer_.setSingleShot(true);
  connect(&labelEditTimer_, &QTimer::timeout, this, [this] {
    // Focus, selection, style or the row itself may have changed during the wait, so all are
    // checked again. The item is looked up by pointer because its row number may have moved.
    const int row = model_->RowOf(labelEditItem_);
    labelEditItem_ = nullptr;
    if (row < 0 || FocusedRow() != row || !IsRowSelected(row) || !HasTreeStyle(TVS_EDITLABELS)) return;
    // The column is found from the point of the press, not from where the pointer is now.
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

  // The signal arrives while the item still exists, so its ancestry can still be asked. Pointers
  // kept by the view into the doomed subtree must be let go here, or they would dangle.
  connect(model_, &CTreeListModel::itemDeleting, this, [this](HTREEITEM item, ItemParam) {
    // The item goes with its subtree; the root's handle means every item.
    const auto goes = [this, item](const CTreeItem* held) {
      return item == model_->Root() || item == held || (held && item->IsAncestorOf(held));
    };
    if (goes(selection_->Anchor())) selection_->SetAnchor(nullptr);
    if (goes(labelEditItem_)) {
      labelEditTimer_.stop();
      labelEditItem_ = nullptr;
    }
    // An edit on a doomed item ends without the end hook: a waiting step is discarded, and an
    // editor still open is closed with its text dropped.
    if (const TreeCellEdit* edit = session_.Edit(); edit && goes(edit->item)) {
      if (session_.state() == CEditSession::State::WaitingEnd)
        session_.DropWaitingEnd();
      else if (session_.Editor())
        DropOpenEdit();
    }
    tip_->hide();
  });
  // Comes last because it uses the selection rules, the header and the tip; with no style bits the
  // control starts with single selection and a hidden header.
  ApplyStyles(0, 0);
}

CTreeListView::~CTreeListView() = default;

void CTreeListView::ApplyStyles(DWORD treeStyle, DWORD extendedStyle) {
  treeStyle_ = treeStyle;
  extendedStyle_ = extendedStyle;
  // Qt's mode and the control's own rules are set from the same bit and must stay in step.
  setSelectionMode(HasExtendedStyle(TVOXS_MULTISEL) ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  selection_->SetMultiSelect(HasExtendedStyle(TVOXS_MULTISEL));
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

// Answers the list that was set before, or null for an unknown kind, which changes nothing. The
// list is kept as a plain pointer and not deleted here, so it has to outlive its use by the view.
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

void CTreeListView::SelectByClick(Qt::KeyboardModifiers modifiers, QPoint point) {
  const CTreeListSelection::Click click = ClickAt(point);
  // The edit is only prepared here. Any further press or a double click stops the timer, so a
  // double click does not also open an editor.
  if (selection_->SelectByClick(modifiers, click) && HasTreeStyle(TVS_EDITLABELS) && !session_.Editor()) {
    labelEditItem_ = click.item;
    labelEditPoint_ = point;
    labelEditTimer_.start(QApplication::doubleClickInterval());
  }
}

// Starts an edit without a click by making up a click point inside the cell, since the later steps
// find the column from that point. True means the edit was requested; the begin hook or
// OpenCellEditor may still decline it.
bool CTreeListView::BeginCellEdit(CTreeItem* item, int column) {
  if (!HasTreeStyle(TVS_EDITLABELS) || !model_->IsItem(item) || column < 0 || column >= model_->ColumnCount())
    return false;
  const int row = model_->RowOf(item);
  if (row < 0) return false;
  // Taking the focus would end the open edit; a second edit is refused instead.
  if (session_.Editor()) return false;
  const QRect columnRect = ColumnRect(row, column);
  // QRect's right edge is inclusive, hence the 1: a column from 100 to 149 is 50 wide and gives
  // (100 + 149 + 1) / 2 = 125.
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
  // With a begin hook set, no editor opens unless the owner calls OpenCellEditor.
  if (hooks_.beginEdit)
    hooks_.beginEdit(edit);
  else
    OpenCellEditor(edit);
}

std::optional<int> CTreeListView::EditColumnAtClickPoint(const TreeCellEdit& edit) const {
  CTreeItem* item = model_->ItemAtRow(edit.row);
  // The row must still hold the item the edit was requested for, as rows can shift between the
  // begin step and the opening.
  if (!item || item != edit.item || item->disabled) return std::nullopt;
  const int column = ColumnAtX(clickPoint_.x());
  // A column other than the first needs a cell of its own before its text area can be asked for;
  // the first column is let through here but still needs a cell to be editable below.
  if (column < 0 || (column > 0 && !item->Cell(column))) return std::nullopt;
  if (!CellTextArea(item, edit.row, column).contains(clickPoint_)) return std::nullopt;
  const TreeCell* cell = item->Cell(column);
  if (!cell || cell->editor == OXET_NOEDIT) return std::nullopt;
  return column;
}

bool CTreeListView::CanEditAtPoint(const TreeCellEdit& edit) const {
  return !session_.Editor() && EditColumnAtClickPoint(edit).has_value();
}

bool CTreeListView::OpenCellEditor(const TreeCellEdit& edit) {
  if (session_.Editor()) return false;
  // An end step still waiting belongs to the edit before (the begin step has run it already).
  RunWaitingEndStep();
  const std::optional<int> column = EditColumnAtClickPoint(edit);
  if (!column) return false;
  TreeCellEdit cell = edit;
  cell.column = *column;
  // Has to precede QTreeView::edit: the session then counts as opening, the one state in which the
  // edit override passes calls on to Qt.
  session_.BeginOpening(cell);
  const QModelIndex index = model_->index(edit.row, *column);
  scrollTo(index);
  // AllEditTriggers forces the edit although the view's own triggers are set to none. A refusal is
  // reported to the session so that it does not stay in the opening state.
  if (!QTreeView::edit(index, QAbstractItemView::AllEditTriggers, nullptr)) {
    session_.OpenFailed();
    return false;
  }
  QWidget* editor = indexWidget(index);
  session_.Opened(editor ? editor : viewport()->findChild<QWidget*>("cellEditor"));
  return true;
}

// Qt calls this for its automatic edit starts as well; answering false keeps them from opening an
// editor behind the control's back. The edit key is reported as handled even if the begin step
// opens nothing.
bool CTreeListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (session_.state() == CEditSession::State::Opening) return QTreeView::edit(index, trigger, event);
  // The view's own edit starts (F2) go through the control's begin step.
  if (trigger == QAbstractItemView::EditKeyPressed && HasTreeStyle(TVS_EDITLABELS) && index.isValid()) {
    RequestLabelEdit(index.row());
    return true;
  }
  return false;
}

// The base class is not called, so nothing is written to the model; the text and choice wait in
// the session for the end step.
void CTreeListView::commitData(QWidget* editor) {
  session_.Commit(CTreeListDelegate::EditorText(editor), CTreeListDelegate::EditorChoice(editor));
}

void CTreeListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The delegate closes with RevertModelCache on Escape.
  const CEditSession::Close how = hint == QAbstractItemDelegate::RevertModelCache
                                      ? CEditSession::Close::Cancelling
                                      : CEditSession::Close::Ending;
  // The session may refuse the close, and then the editor stays as it is.
  if (!session_.CloseRequested(editor, editor->isActiveWindow(), how)) return;
  // An edit never moves on to another cell by itself.
  if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
    hint = QAbstractItemDelegate::NoHint;
  QTreeView::closeEditor(editor, hint);
  // Only the session's current editor is followed by an end step; for another one, closing the
  // widget is all.
  if (editor != session_.Editor()) return;
  session_.EditorClosed();
  setFocus();
  // Queued: the end step may show a box, which must not run inside the editor's key or focus event.
  QMetaObject::invokeMethod(
      this, [this] { RunWaitingEndStep(); }, Qt::QueuedConnection);
}

// Reached from the queued call, before a new edit and from EndOpenEdit, so whichever comes first
// runs the step. An item deleted meanwhile gets none, and the hook's answer is not used because
// the editor is already closed.
void CTreeListView::RunWaitingEndStep() {
  const std::optional<TreeCellEdit> ended = session_.TakeWaitingEnd();
  if (ended && hooks_.endEdit && (!ended->item || model_->IsItem(ended->item))) hooks_.endEdit(*ended);
}

void CTreeListView::DropOpenEdit() {
  // Calls the base directly, past this class's closeEditor, so no end step is queued.
  if (QWidget* editor = session_.Drop()) QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Ends the edit at once and answers whether its value was accepted; with no editor open that is
// true. If the hook refuses a text, KeepOpen leaves the editor focused on it and Close drops it,
// and both answer false.
bool CTreeListView::EndOpenEdit(RefusedEdit refused) {
  RunWaitingEndStep();
  // The end hook can run owner code that deletes the editor, and the QPointer then turns null
  // instead of dangling.
  const QPointer<QWidget> editor = session_.Editor();
  if (!editor) return true;
  TreeCellEdit ended = *session_.Edit();
  ended.text = CTreeListDelegate::EditorText(editor);
  ended.choice = CTreeListDelegate::EditorChoice(editor);
  bool taken = true;
  if (hooks_.endEdit && model_->IsItem(ended.item)) {
    session_.BeginEnding();
    taken = hooks_.endEdit(ended);
    session_.EndStepReturned();
  }
  // The hook may have closed this editor or opened another, which must then be left alone.
  if (!editor || session_.Editor() != editor) return taken;
  if (!taken && refused == RefusedEdit::KeepOpen) {
    session_.HoldRefused();
    editor->setFocus();
    return false;
  }
  DropOpenEdit();
  return taken;
}

void CTreeListView::mousePressEvent(QMouseEvent* event) {
  tip_->hide();
  // Any press cancels a pending label edit; SelectByClick may arm it anew.
  labelEditTimer_.stop();
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // With a hook set, the view changes no selection itself; that is left to the owner, who can
    // call SelectByClick.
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
    // A press on a row that is already selected keeps the whole multiple selection; on another row
    // it makes that row the only selected one.
    if (!IsRowSelected(row)) selection_->ListClick(row, Qt::NoModifier);
    SetFocusRow(row);
  }
  setFocus();
  event->accept();
}

void CTreeListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void CTreeListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Other buttons have no double click of their own, so the second press counts as a plain one.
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
    // Each move restarts the single-shot timer, so the tip comes only after the pointer has rested
    // for the full delay.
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
  // A key the owner's hook takes reaches neither the type-ahead nor Qt's navigation.
  if (hooks_.keyDown && hooks_.keyDown(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  TypeAhead(event->key(), event->modifiers());
  QTreeView::keyPressEvent(event);
}

void CTreeListView::TypeAhead(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return;
  const int rows = model_->RowCountOfList();
  if (rows < 2 || !CTypeAhead::IsTypeAheadKey(key)) return;
  const int found = typeAhead_.Type(key, rows, FocusedRow(),
                                    [this](int row) { return model_->ItemText(model_->ItemAtRow(row)); });
  if (found < 0) return;
  // SelectCaret only adds a row when multiple selection is on, so the old rows are cleared first.
  ClearSelectionOfRows();
  SelectCaret(model_->ItemAtRow(found));
  scrollTo(RowIndex(found));
}

void CTreeListView::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  // The editor held open on a refused value keeps the keyboard when the window comes back.
  if (QWidget* held = session_.HeldEditor()) held->setFocus();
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
    // Answering true here keeps Qt from showing a tool tip taken from the model.
    return true;
  }
  return QTreeView::viewportEvent(event);
}

// Yields a tip only when the point lies on a text too long for its cell. With a margin of 3, a
// text 75 wide needs 81 and gets a tip in an area 80 wide, but not in one 81 wide.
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
  // The timer may fire after the style was changed or an editor was opened, so both are checked at
  // the moment of showing.
  if (!HasExtendedStyle(TVOXS_ITEMTIPS) || session_.Editor()) return tip_->hide();
  const std::optional<TreeItemTipInfo> info = ItemTipInfo(point);
  if (!info) return tip_->hide();
  // The rectangle is in viewport coordinates, so its corner is mapped to the screen to place the
  // tip over the cell's own text.
  tip_->ShowTip(*info, viewport()->mapToGlobal(info->rect.topLeft()));
}
