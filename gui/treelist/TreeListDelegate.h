#pragma once
// Draws the cells of the tree-list control and makes its in-place editors:
// an edit box, a choice list, a date editor, or none.

#include <QStyledItemDelegate>

#include "gui/treelist/TreeItem.h"

class CTreeListView;

class CTreeListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The text form of a date cell.
  static constexpr const char* DateFormat = "MM/dd/yyyy";

  // One cell to draw.
  struct Cell {
    QRect rect;  // column 0: from after the indent to the column's right edge
    const CTreeItem* item = nullptr;
    int row = -1;
    int column = 0;
    bool highlighted = false;
  };

  explicit CTreeListDelegate(CTreeListView* view);

  void PaintCell(QPainter& painter, const Cell& cell) const;
  // The colours of a cell's text and background under the control's rules.
  QColor TextColor(const CTreeItem* item, int column, bool highlighted) const;
  QColor BackgroundColor(bool highlighted) const;

  // The text an editor shows now, the form an edit commits.
  static QString EditorText(QWidget* editor);
  // The entry a choice list shows now; -1 for another editor or none.
  static int EditorChoice(QWidget* editor);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 private:
  void DrawImage(QPainter& painter, const Cell& cell, const QRect& imageRect) const;

  CTreeListView* view_;
};
