#pragma once
// The column header of the tree-list control: the section texts as the style
// draws them, a column's image centred in its section.

#include <QHeaderView>

class CImageList;
class CTreeListModel;

class CTreeListHeader : public QHeaderView {
  Q_OBJECT

 public:
  CTreeListHeader(const CTreeListModel* model, QWidget* parent);
  void SetImages(const CImageList* images) {
    images_ = images;
    viewport()->update();
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  const CTreeListModel* listModel_;
  const CImageList* images_ = nullptr;
};
