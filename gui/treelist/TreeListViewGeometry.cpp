// Geometry and hit testing of the tree-list view, in viewport coordinates: rows,
// columns, the indent, images and text areas as the rows are drawn.

#include <QHeaderView>
#include <algorithm>

#include "gui/treelist/TreeListHeader.h"
#include "gui/treelist/TreeListView.h"

// Works out where rows, columns, images and texts lie in the viewport, and which of them a point
// hits. Rectangles build on each other: a row's top and height come from the tree view and its
// width from the header, a column cuts its section out of that row, and the image and text areas
// cut theirs out of the column. Hit testing reads the same rectangles, so a change to the indent
// or image widths moves both. The click test then reduces a hit to what the selection needs.
int CTreeListView::MeasuredRowHeight() const {
  int height = fontMetrics().height() + 2;
  if (normalImages_) height = std::max(height, normalImages_->ImageSize().height());
  if (stateImages_) height = std::max(height, stateImages_->ImageSize().height());
  return height;
}

// A stored height can only make rows taller: with a measured 18, a stored 0 gives 18 and a stored
// 25 gives 25.
int CTreeListView::EffectiveRowHeight() const { return std::max(storedRowHeight_, MeasuredRowHeight()); }

int CTreeListView::ItemIndent(const CTreeItem* item) const {
  int levels = item->Level();
  const bool noDecoration = !HasTreeStyle(TVS_HASLINES | TVS_HASBUTTONS);
  // The outermost level gets a strip only when lines or buttons are on together with
  // TVS_LINESATROOT. At a width of 19, an item of level 2 is then indented by 38, otherwise by 19.
  // Level 0 would go negative, hence the clamp below.
  if (noDecoration || !HasTreeStyle(TVS_LINESATROOT)) --levels;
  return std::max(0, levels) * indentWidth_;
}

QModelIndex CTreeListView::RowIndex(int row) const { return model_->index(row, 0); }

QRect CTreeListView::RowRect(int row) const {
  const QRect visual = visualRect(RowIndex(row));
  // A column 0 of width 0 also makes the rectangle invalid, yet its top and height still hold, so
  // only a list without columns gives up here.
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
  // The bits hold a one-based number: 0x3000 gives index 2, and no bits set gives -1.
  return static_cast<int>((item->state & TVIS_STATEIMAGEMASK) >> 12) - 1;
}

int CTreeListView::StateImageWidth(const CTreeItem* item) const {
  return stateImages_ && stateImages_->IsValidIndex(StateImageIndex(item)) ? stateImages_->ImageSize().width()
                                                                           : 0;
}

int CTreeListView::Column0TextLeft(const CTreeItem* item, int columnLeft) const {
  // The width is reserved as soon as the list holds an image, without asking the item, so column 0
  // texts of one level and equal state image width line up.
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
  // Centred vertically: a 16-pixel image in a 24-pixel row starts 4 pixels down.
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
      // A cell with only an image keeps its full area; with text, the area starts just after the
      // image.
      if (cell && !cell->text.isEmpty()) area.setLeft(image.right() + 1);
    }
  }
  // A very narrow area grows by 4 pixels on each side, so a width of 3 becomes 11. Where the
  // indent and images reach far past the end of column 0, the width can still be negative
  // afterwards.
  if (area.width() < 6) area.adjust(-4, -4, 4, 4);
  return area;
}

QRect CTreeListView::Column0TextRect(const CTreeItem* item, int row) const {
  const QRect column = ColumnRect(row, 0);
  QRect area = column;
  area.setLeft(Column0TextLeft(item, column.left()));
  const int textWidth =
      QFontMetrics(CellFont(item, 0)).horizontalAdvance(model_->ItemText(item)) + 2 * kTextMargin;
  // The text is cut at the column's end: a text needing 54 pixels, starting 19 into a 60-pixel
  // column, gets 41. The lower bound of 0 covers a start beyond the column.
  area.setWidth(std::max(0, std::min(textWidth, column.right() + 1 - area.left())));
  return area;
}

int CTreeListView::ColumnAtX(int x) const {
  // Sections are walked in their visual order but answered by logical index. A shared edge belongs
  // to the section on its right.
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
      // Row 0's top moves with the scrolling, and all rows are taken to be equally high: with that
      // top at -40 and a height of 20, y = 5 falls into row 2.
      const int candidate = (point.y() - first.top()) / height;
      if (candidate < rows) row = candidate;
    }
  }
  // Beside the columns the point is on no row, even level with one.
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
    // The button's zone is the innermost strip of the indent, over the full row height, not just
    // the drawn box.
    const bool onButton = HasTreeStyle(TVS_HASBUTTONS) && item->children != 0 && point.x() < indentEnd &&
                          point.x() >= indentEnd - indentWidth_;
    hit = TVHT_ONITEM;
    // The first match wins, label before icon, state image and button, so a single further flag
    // joins TVHT_ONITEM.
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

CTreeListSelection::Click CTreeListView::ClickAt(QPoint point) const {
  UINT flags = 0;
  CTreeListSelection::Click click;
  click.row = HitTestRow(point, &flags);
  // The root stands before the first row.
  click.item = click.row >= 0 ? model_->ItemAtRow(click.row) : model_->Root();
  if (click.row < 0) return click;
  if (HasExtendedStyle(TVOXS_ROWSEL)) {
    QRect bounds = RowRect(click.row);
    // With TVOXS_ROWSEL the whole row counts except its indent, where the lines and the button
    // are.
    bounds.setLeft(bounds.left() + ItemIndent(click.item));
    click.onRow = bounds.contains(point);
  } else {
    click.onRow = (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON)) != 0 &&
                  (flags & TVHT_TORIGHT) == 0;
  }
  return click;
}
