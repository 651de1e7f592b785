/*
 * Turns clicks and calls that name a row or an item into whole-row changes on Qt's selection
 * model, and reads that model back as row numbers. The selected rows and the focus live in the
 * selection model; only the multi-select flag and the anchor are kept here. SelectByClick reads
 * the old state first, then builds the result from ListClick, SetRowSelected and SelectRange. The
 * anchor is a plain item pointer, so the owner must clear it before that item is deleted.
 */
#include "gui/treelist/TreeListSelection.h"

#include <algorithm>

CTreeListSelection::CTreeListSelection(CTreeListModel* model, QItemSelectionModel* selection)
    : model_(model), selection_(selection) {}

bool CTreeListSelection::IsRowSelected(int row) const {
  return row >= 0 && selection_->isRowSelected(row, QModelIndex());
}

// With rows 5 to 7 and row 9 selected, asking after row 2 weighs 5 against 9 and answers 5; asking
// after 7 gives 9, and after 9 gives -1.
int CTreeListSelection::NextSelectedRow(int row) const {
  // Within a range the next row is the answer; only a gap needs the ranges.
  if (IsRowSelected(row + 1)) return row + 1;
  for (;;) {
    int next = -1;
    for (const QItemSelectionRange& range : selection_->selection()) {
      const int candidate = std::max(range.top(), row + 1);
      if (candidate <= range.bottom() && (next < 0 || candidate < next)) next = candidate;
    }
    // A range of some columns only does not make its rows selected.
    if (next < 0 || IsRowSelected(next)) return next;
    // The rejected row becomes the new start, so each turn looks further down and the loop ends.
    row = next;
  }
}

std::vector<int> CTreeListSelection::SelectedRows() const {
  const int rows = model_->RowCountOfList();
  const int lastColumn = model_->columnCount() - 1;
  // One flag per row counts a row in overlapping ranges once and gives the result in ascending
  // order.
  std::vector<char> selected(static_cast<size_t>(rows), 0);
  for (const QItemSelectionRange& range : selection_->selection()) {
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

void CTreeListSelection::SetRowSelected(int row, bool selected) {
  // A row of -1 or past the end is ignored, so a click that hit no row can be passed on as it is.
  if (row < 0 || row >= model_->RowCountOfList()) return;
  if (!multiSelect_ && selected) {
    selection_->select(RowIndex(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return;
  }
  selection_->select(RowIndex(row), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

int CTreeListSelection::FocusedRow() const {
  const QModelIndex current = selection_->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void CTreeListSelection::SetFocusRow(int row) {
  selection_->setCurrentIndex(row < 0 ? QModelIndex() : RowIndex(row), QItemSelectionModel::NoUpdate);
}

void CTreeListSelection::Clear() { selection_->clearSelection(); }

void CTreeListSelection::ListClick(int row, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    SetRowSelected(row, !IsRowSelected(row));
  } else {
    Clear();
    SetRowSelected(row, true);
  }
  SetFocusRow(row);
}

bool CTreeListSelection::SelectByClick(Qt::KeyboardModifiers modifiers, const Click& click) {
  if (!multiSelect_) modifiers &= ~(Qt::ControlModifier | Qt::ShiftModifier);
  const int row = click.row;
  CTreeItem* clicked = click.item;
  const bool onRow = click.onRow;
  const int firstRow = NextSelectedRow(-1);
  CTreeItem* firstSelected = model_->ItemAtRow(firstRow);

  if (modifiers & Qt::ControlModifier) {
    // Read before anything changes, because Clear and ListClick below may both flip the row. With
    // rows 3 and 5 selected, Ctrl on row 3 clears both, ListClick selects 3 again, and the final
    // SetRowSelected deselects it.
    const bool wasSelected = IsRowSelected(row);
    const bool firstWasSelected = firstSelected != nullptr;
    if (clicked == firstSelected) Clear();
    if (onRow) ListClick(row, Qt::ControlModifier);
    if (firstSelected && firstSelected != clicked) SetRowSelected(firstRow, firstWasSelected);
    SetRowSelected(row, !wasSelected);
    if (row >= 0) SetFocusRow(row);
    anchor_ = clicked;
    return false;
  }
  if (modifiers & Qt::ShiftModifier) {
    // The anchor must be settled before ListClick drops the old selection. It then stays put, so
    // further Shift clicks stretch or shrink the run from the same end.
    if (!anchor_) anchor_ = firstSelected;
    if (firstSelected && clicked == firstSelected) Clear();
    if (onRow) ListClick(row, Qt::NoModifier);
    if (anchor_)
      SelectRange(anchor_, clicked);
    else if (!onRow)
      Clear();
    return false;
  }
  anchor_ = nullptr;
  if (!onRow) {
    SelectCaret(nullptr);
    return false;
  }
  // Has to be asked before ListClick, which makes it true for any row.
  const bool wasFocusedSelection = IsRowSelected(row) && FocusedRow() == row;
  ListClick(row, Qt::NoModifier);
  return wasFocusedSelection;
}

void CTreeListSelection::SelectRange(CTreeItem* from, CTreeItem* to) {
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
  // From the root (-1) to row 3 this gives rows 0 to 3; with the root at both ends low is 0 and
  // high is -1, so the empty range just clears the selection.
  const int low = std::max(0, std::min(a, b));
  const int high = std::min(std::max(a, b), model_->RowCountOfList() - 1);
  // One range: the selection model answers per range, so a range per row makes every later look slow.
  QItemSelection selection;
  if (low <= high) selection.select(RowIndex(low), RowIndex(high));
  selection_->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CTreeListSelection::SelectAll() {
  if (model_->RowCountOfList() == 0) return;
  if (!multiSelect_) {
    SetRowSelected(0, true);
    return;
  }
  selection_->select(QItemSelection(RowIndex(0), RowIndex(model_->RowCountOfList() - 1)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CTreeListSelection::SelectCaret(CTreeItem* item) {
  if (!item) {
    if (multiSelect_) Clear();
    return;
  }
  const int row = model_->RowOf(item);
  if (row < 0) return;
  // With multiple selection the row is added to those already selected; a caller that wants it
  // alone clears first.
  SetFocusRow(row);
  SetRowSelected(row, true);
}
