/*
 * Builds the workspace window from two nested splitters and looks after their sizes, the focus
 * order and open cell edits. Construction only arranges the widgets; the pixel sizes are set
 * later, in the event filter that both splitters share, because only a resize event tells the real
 * size.
 */
#include "gui/frame/ChildFrame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <array>

#include "gui/frame/CommandIds.h"
#include "gui/frame/FixedSplitter.h"
#include "gui/frame/PictureView.h"
#include "gui/treelist/TreeListCtrl.h"

namespace qrn::gui {

ChildFrame::ChildFrame(QWidget* treeView, QWidget* rightView, QWidget* parent)
    : QWidget(parent), treeView_(treeView), rightView_(rightView) {
  setupUi();
}

void ChildFrame::setupUi() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  columns_ = new QSplitter(Qt::Horizontal, this);
  columns_->setObjectName(QString::number(AFX_IDW_PANE_FIRST));
  columns_->setChildrenCollapsible(false);
  layout->addWidget(columns_);

  left_ = new FixedSplitter(Qt::Vertical, columns_);
  left_->setChildrenCollapsible(false);
  pictureView_ = new PictureView(left_);
  // The picture already has the splitter as its parent, so adding it again after the tree puts it
  // second; the stretch factors and setSizes go by that order.
  left_->addWidget(treeView_);
  left_->addWidget(pictureView_);
  left_->setStretchFactor(0, 1);
  left_->setStretchFactor(1, 0);
  columns_->addWidget(left_);
  columns_->addWidget(rightView_);
  // The left column keeps its width when the window grows.
  columns_->setStretchFactor(0, 0);
  columns_->setStretchFactor(1, 1);
  pictureView_->setMinimumHeight(0);
  treeView_->setMinimumHeight(0);
  left_->installEventFilter(this);
  columns_->installEventFilter(this);
}

QSplitter* ChildFrame::leftSplitter() const { return left_; }

// The splitters are sized as they get their new size, before they lay out their panes.
bool ChildFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Resize) return QWidget::eventFilter(watched, event);
  const QSize size = static_cast<QResizeEvent*>(event)->size();
  if (watched == left_) {
    // A height of 400 with a handle of 5 gives 330 and 65; a window too low for the strip gives
    // the tree 0.
    left_->setSizes(
        {std::max(0, size.height() - kPictureStripHeight - left_->handleWidth()), kPictureStripHeight});
  } else if (watched == columns_ && !columnPlaced_ && size.width() > kLeftColumnWidth) {
    // Done once, at the first width above 215, so that a later resize keeps the bar where the user
    // dragged it.
    columns_->setSizes({kLeftColumnWidth, size.width() - kLeftColumnWidth - columns_->handleWidth()});
    columnPlaced_ = true;
  }
  return QWidget::eventFilter(watched, event);
}

void ChildFrame::cycleFocus(bool forward) {
  const std::array<QWidget*, 3> panes = {treeView_, pictureView_, rightView_};
  const QWidget* focus = QApplication::focusWidget();
  int current = -1;
  for (int i = 0; i < 3; ++i)
    if (focus && panes[i] && (focus == panes[i] || panes[i]->isAncestorOf(focus))) current = i;
  // Adding 2 modulo 3 is one step back: from the tree (0) to the right view (2). Focus outside the
  // panes goes to the tree in either direction.
  const int next = current < 0 ? 0 : (current + (forward ? 1 : 2)) % 3;
  if (panes[next]) panes[next]->setFocus(Qt::OtherFocusReason);
}

bool ChildFrame::endOpenEdits() {
  // The first refusal ends the loop; edits ended before it stay stored.
  for (CTreeListCtrl* control : findChildren<CTreeListCtrl*>())
    if (!control->EndOpenEdit()) return false;
  return true;
}

}  // namespace qrn::gui
