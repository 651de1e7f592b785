#include "gui/frame/PictureView.h"

#include <QPainter>
#include <QScrollBar>

#include "gui/frame/PictureImage.h"

namespace qrn::gui {

PictureView::PictureView(QWidget* parent) : PictureView(workspacePicture(), parent) {}

PictureView::PictureView(QImage picture, QWidget* parent)
    : QAbstractScrollArea(parent), picture_(std::move(picture)) {
  setObjectName(QString::number(kWorkspacePictureId));
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  updateScrollSizes();
}

QRect PictureView::imageRect(int width) const {
  const int x = width > 0 && width > picture_.width() ? (width - picture_.width()) / 2 : 0;
  return QRect(x, 0, picture_.width(), picture_.height());
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect image = imageRect(viewport()->width())
                          .translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  // The picture's own area is never filled, so it does not flicker.
  const QRegion background = QRegion(viewport()->rect()).subtracted(image);
  for (const QRect& part : background) painter.fillRect(part, Qt::white);
  if (!picture_.isNull()) painter.drawImage(image.topLeft(), picture_);
}

void PictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollSizes();
}

void PictureView::scrollContentsBy(int, int) { viewport()->update(); }

void PictureView::updateScrollSizes() {
  const QSize page = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, picture_.width() - page.width()));
  horizontalScrollBar()->setPageStep(page.width());
  horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
  verticalScrollBar()->setRange(0, std::max(0, picture_.height() - page.height()));
  verticalScrollBar()->setPageStep(page.height());
  verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
  viewport()->update();
}

}  // namespace qrn::gui
