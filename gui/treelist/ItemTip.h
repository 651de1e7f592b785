#pragma once
// The item tip: a frameless window laid over a truncated cell that shows the
// cell's whole text in the cell's font and colour.

#include <QWidget>

#include "gui/treelist/TreeListTypes.h"

class CItemTip : public QWidget {
  Q_OBJECT

 public:
  explicit CItemTip(QWidget* owner);

  // Shows the tip with its text rectangle at the given global position.
  void ShowTip(const TreeItemTipInfo& info, QPoint globalTopLeft);
  const TreeItemTipInfo& Info() const { return info_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TreeItemTipInfo info_;
};
