/*
 * Paints the icon with vector calls at whatever size is asked for; the window icon is the 32-pixel
 * rendering, where the scale is 1.
 */
#include "gui/common/ApplicationIcon.h"

#include <QPainter>
#include <QPixmap>

namespace qrn::gui {

QImage applicationIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's pixels are uninitialised, and the corners outside the rounded square stay
  // unpainted.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 32-pixel grid, scaled to the size asked for.
  p.scale(size / 32.0, size / 32.0);
  p.setBrush(QColor(0, 84, 166));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 1, 30, 30, 6, 6);
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(7, 6, 16, 16);
  p.drawLine(18, 18, 25, 26);
  // Painting has to end before the image is handed out.
  p.end();
  return image;
}

QIcon applicationIcon() { return QIcon(QPixmap::fromImage(applicationIconImage(32))); }

}  // namespace qrn::gui
