/*
 * Paints the splash picture afresh on each call: a vertical blue gradient with the program's name
 * in bold white over it.
 */
#include "gui/app/SplashPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {

QPixmap splashPicture() {
  QPixmap picture(kSplashWidth, kSplashHeight);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, kSplashHeight);
  sky.setColorAt(0, QColor(0x10, 0x3a, 0x6e));
  sky.setColorAt(1, QColor(0x4f, 0x8f, 0xc8));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPointSize(20);
  title.setBold(true);
  painter.setFont(title);
  // The rectangle loses 20 pixels at each side and 40 at the bottom, leaving 461 by 277, so the
  // centred name sits 20 pixels above the picture's middle.
  painter.drawText(picture.rect().adjusted(20, 0, -20, -40), Qt::AlignCenter, loadString(IDS_APP_NAME));
  return picture;
}

}  // namespace qrn::gui
