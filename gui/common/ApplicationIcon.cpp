#include "gui/common/ApplicationIcon.h"

#include <QPainter>
#include <QPixmap>

namespace qrn::gui {

QIcon applicationIcon() {
  QPixmap image(32, 32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 84, 166));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 1, 30, 30, 6, 6);
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(7, 6, 16, 16);
  p.drawLine(18, 18, 25, 26);
  p.end();
  return QIcon(image);
}

}  // namespace qrn::gui
