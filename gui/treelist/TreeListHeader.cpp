/*
 * Lets QHeaderView paint a section, then draws the column's image over its middle, if an image
 * list is set and the column's index is valid in it.
 */
#include "gui/treelist/TreeListHeader.h"

#include <QPainter>

#include "gui/treelist/ImageList.h"
#include "gui/treelist/TreeListModel.h"

CTreeListHeader::CTreeListHeader(const CTreeListModel* model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), listModel_(model) {}

void CTreeListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  if (!images_ || logicalIndex < 0 || logicalIndex >= listModel_->ColumnCount()) return;
  const int image = listModel_->Column(logicalIndex).image;
  if (!images_->IsValidIndex(image)) return;
  const QSize size = images_->ImageSize();
  painter->save();
  painter->setClipRect(rect);
  // A 16 pixel image in a section 100 wide starts 42 pixels in. An image wider than its section
  // starts left of it, and the clip cuts the overhang.
  images_->Draw(*painter, image,
                QPoint(rect.left() + (rect.width() - size.width()) / 2,
                       rect.top() + (rect.height() - size.height()) / 2));
  painter->restore();
}
