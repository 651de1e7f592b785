#pragma once
// The tree-list control's selection rules over its rows: rows are selected
// whole, a run of rows is one range, Ctrl and Shift clicks follow the list's
// own rules with an anchor item (the root stands before the first row), and a
// control without multiple selection selects one row at a time.

#include <QItemSelectionModel>
#include <Qt>
#include <vector>

#include "gui/treelist/TreeListModel.h"

class CTreeListSelection {
 public:
  // Where a left click landed, as the view's hit testing found it.
  struct Click {
    int row = -1;               // -1: no row
    CTreeItem* item = nullptr;  // the row's item, the root without a row
    bool onRow = false;         // on the row's label or images (anywhere right of the indent with row select)
  };

  CTreeListSelection(CTreeListModel* model, QItemSelectionModel* selection);

  void SetMultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
  bool MultiSelect() const { return multiSelect_; }

  bool IsRowSelected(int row) const;
  // The first selected row after `row` (-1: from the top), found from the selection's ranges
  // rather than by asking row after row; -1 when there is none.
  int NextSelectedRow(int row) const;
  // Every selected row, top to bottom, in one pass over the selection's ranges.
  std::vector<int> SelectedRows() const;
  void SetRowSelected(int row, bool selected);
  int FocusedRow() const;
  void SetFocusRow(int row);
  void Clear();

  // The selection rules of a left-button press. Answers true for a plain click on the row that
  // was already the focused, selected one: the list's own start of a label edit.
  bool SelectByClick(Qt::KeyboardModifiers modifiers, const Click& click);
  void SelectRange(CTreeItem* from, CTreeItem* to);
  void SelectAll();
  void SelectCaret(CTreeItem* item);
  // What the list's own click processing does to the selection.
  void ListClick(int row, Qt::KeyboardModifiers modifiers);

  CTreeItem* Anchor() const { return anchor_; }
  void SetAnchor(CTreeItem* item) { anchor_ = item; }

 private:
  QModelIndex RowIndex(int row) const { return model_->index(row, 0); }

  CTreeListModel* model_;
  QItemSelectionModel* selection_;
  bool multiSelect_ = false;
  CTreeItem* anchor_ = nullptr;
};
