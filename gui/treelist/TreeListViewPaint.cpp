// Painting of the tree-list view's rows: the indent with its lines and button,
// each cell through the delegate, the grid and the focus frame.

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "gui/treelist/TreeListDelegate.h"
#include "gui/treelist/TreeListHeader.h"
#include "gui/treelist/TreeListView.h"

// Repaints single rows and draws each from its item rather than from the style option Qt passes
// in. A repaint request covers the row and everything to its right, and does nothing for an item
// that has no row. Drawing goes in layers whose order matters: the indent with lines and button,
// the cells through the delegate, the space right of the columns, the grid, and last the focus
// frame, which would otherwise be painted over.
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
  // A drop target is drawn like a selected row. Without the focus, the highlight stays only under
  // TVS_SHOWSELALWAYS.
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
    // The line runs on to the next sibling below; the last sibling's stops halfway and forms a
    // corner.
    painter->drawLine(x, rowRect.top(), x, hasNext ? rowRect.bottom() : midY);
    painter->drawLine(x, midY, column0.left() + indent, midY);
  }
  if (HasTreeStyle(TVS_HASBUTTONS) && item->children != 0 && indent > 0) {
    // The lowest bit keeps the side odd: a 24-pixel row gives 13. The rectangle is one less
    // because a 1-pixel outline covers one pixel more than its width.
    const int side = std::max(9, rowRect.height() / 2) | 1;
    const QRect button(column0.left() + indent - (indentWidth_ + side) / 2,
                       rowRect.top() + (rowRect.height() - side) / 2, side - 1, side - 1);
    // Covers the tree lines that cross the button.
    painter->fillRect(button, delegate_->BackgroundColor(false));
    painter->setPen(shadow);
    painter->drawRect(button);
    painter->setPen(palette().color(QPalette::Text));
    const QPoint c = button.center();
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    // The second stroke turns the minus of an expanded item into a plus.
    if (!item->IsExpanded()) painter->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
  }

  for (int visual = 0; visual < header_->count(); ++visual) {
    const int column = header_->logicalIndex(visual);
    if (header_->isSectionHidden(column)) continue;
    CTreeListDelegate::Cell cell;
    cell.rect = ColumnRect(row, column);
    // Column 0 starts after the indent, so the delegate's cell leaves out the lines and button
    // already drawn there. If the indent uses up the column, or its width is 0, the cell is
    // skipped below.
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
    // The line starts after the indent unless TVOXS_HGRID_WHOLE asks for it from the viewport's
    // left edge.
    const int left = HasExtendedStyle(TVOXS_HGRID_WHOLE) ? 0 : column0.left() + indent;
    painter->drawLine(left, rowRect.bottom(), rowRect.right(), rowRect.bottom());
  }
  if (focus && FocusedRow() == row) {
    const QRect text = Column0TextRect(item, row);
    QRect frame = text;
    if (HasExtendedStyle(TVOXS_FULLROWSEL))
      frame = QRect(QPoint(text.left(), rowRect.top()), rowRect.bottomRight());
    // The frame around the text alone vanishes when column 0 has no room for text, while the
    // full-row frame runs on to the end of the row.
    if (frame.width() > 0) {
      QPen pen(palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine);
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(frame.adjusted(0, 0, -1, -1));
    }
  }
}
