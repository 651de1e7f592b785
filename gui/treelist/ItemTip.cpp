/*
 * Lays a tip window over a cell and paints the cell's text from a stored copy of its details.
 * ShowTip has to come first, as it sets both the geometry and the details that painting reads. A
 * click hides the tip, and so does the pointer leaving it for a place outside the control.
 */
#include "gui/treelist/ItemTip.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kTextMargin = 2;
}

CItemTip::CItemTip(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName("itemTip");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

void CItemTip::ShowTip(const TreeItemTipInfo& info, QPoint globalTopLeft) {
  info_ = info;
  const QFontMetrics metrics(info.font);
  // Never narrower than the cell: text 120 wide needs 124 with both margins, so a cell 100 wide
  // gets a tip 124 wide.
  const int width = std::max(info.rect.width(), metrics.horizontalAdvance(info.text) + 2 * kTextMargin);
  setGeometry(globalTopLeft.x(), globalTopLeft.y(), width, info.rect.height());
  show();
  raise();
  // A tip that is already visible gets no repaint from show(), so new text needs this.
  update();
}

void CItemTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  painter.setPen(palette().color(QPalette::ToolTipText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(info_.font);
  painter.setPen(info_.color);
  const Qt::Alignment horizontal = info_.format == LVCFMT_RIGHT    ? Qt::AlignRight
                                   : info_.format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
  painter.drawText(rect().adjusted(kTextMargin, 0, -kTextMargin, 0),
                   horizontal | Qt::AlignVCenter | Qt::TextSingleLine, info_.text);
}

void CItemTip::mousePressEvent(QMouseEvent*) { hide(); }

// Off the tip onto the control, the control's own moves decide; anywhere else it goes.
void CItemTip::leaveEvent(QEvent*) {
  QWidget* control = parentWidget();
  if (!control || !control->rect().contains(control->mapFromGlobal(QCursor::pos()))) hide();
}
