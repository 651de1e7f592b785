/*
 * Paints the setup pane's row and header strips in memory. Each strip is filled with its mask
 * colour, then pictures are drawn into 16-pixel cells, each starting at its index times the cell
 * size. A cell without a drawing stays pure mask colour. The two drawing helpers share one painter
 * and set the pen, brush and antialiasing they need, so they can run in either order.
 */
#include "gui/panes/CMOSListViewArt.h"

#include <QPainter>
#include <QPainterPath>

namespace qrn::gui {
namespace {

// A padlock: shackle over a body with a keyhole; faded, it is the hidden mark.
void drawPadlock(QPainter& painter, int left, bool faded) {
  const QColor body = faded ? QColor(200, 184, 120) : QColor(176, 128, 0);
  const QColor edge = faded ? QColor(160, 160, 160) : QColor(64, 48, 0);
  const QColor shackle = faded ? QColor(176, 176, 176) : QColor(96, 96, 96);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(shackle, 2));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse;
  // its centre is at y 6, where the two legs begin.
  painter.drawArc(QRect(left + 4, 1, 8, 10), 0, 180 * 16);
  painter.drawLine(left + 4, 6, left + 4, 8);
  painter.drawLine(left + 12, 6, left + 12, 8);
  painter.setPen(edge);
  painter.setBrush(body);
  painter.drawRect(QRect(left + 2, 7, 12, 8));
  painter.setPen(Qt::NoPen);
  painter.setBrush(edge);
  painter.drawRect(QRect(left + 7, 9, 2, 4));
}

// A warning sign: a yellow triangle with a black exclamation mark.
void drawWarning(QPainter& painter, int left) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath triangle;
  triangle.moveTo(left + 8, 1);
  triangle.lineTo(left + 15, 14);
  triangle.lineTo(left + 1, 14);
  triangle.closeSubpath();
  painter.setPen(QPen(QColor(0, 0, 0), 1));
  painter.setBrush(QColor(255, 220, 0));
  painter.drawPath(triangle);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0));
  painter.drawRect(QRect(left + 7, 5, 2, 5));
  painter.drawRect(QRect(left + 7, 11, 2, 2));
}

QImage strip(int images, const QColor& mask) {
  QImage image(images * kSetupImageSize, kSetupImageSize, QImage::Format_RGB32);
  image.fill(mask);
  return image;
}

}  // namespace

QImage setupRowBitmap() {
  QImage image = strip(5, kSetupRowMask);
  QPainter painter(&image);
  // Index 1 starts at x 16, index 3 at 48 and index 4 at 64; cells 0 and 2 keep the mask.
  drawWarning(painter, kSetupImageWarning * kSetupImageSize);
  drawPadlock(painter, kSetupImageLocked * kSetupImageSize, false);
  drawPadlock(painter, kSetupImageHidden * kSetupImageSize, true);
  return image;
}

QImage setupHeaderBitmap() {
  QImage image = strip(3, kSetupHeaderMask);
  QPainter painter(&image);
  drawPadlock(painter, 0, false);
  drawPadlock(painter, kSetupImageSize, true);
  drawWarning(painter, 2 * kSetupImageSize);
  return image;
}

}  // namespace qrn::gui
