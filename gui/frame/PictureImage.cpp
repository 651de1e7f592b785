#include "gui/frame/PictureImage.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {
namespace {

QImage drawPicture() {
  QImage image(kWorkspacePictureWidth, kWorkspacePictureHeight, QImage::Format_RGB888);
  QPainter p(&image);
  QLinearGradient sky(0, 0, kWorkspacePictureWidth, 0);
  sky.setColorAt(0, QColor(0, 62, 126));
  sky.setColorAt(1, QColor(0, 120, 200));
  p.fillRect(image.rect(), sky);
  p.setPen(QColor(255, 255, 255));
  QFont font = p.font();
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(8, 4, kWorkspacePictureWidth - 16, 24), Qt::AlignLeft | Qt::AlignVCenter,
             loadString(IDS_APP_NAME));
  font.setPixelSize(11);
  font.setBold(false);
  p.setFont(font);
  p.drawText(QRect(8, 26, kWorkspacePictureWidth - 16, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("BIOS customisation"));
  p.setPen(QColor(0, 40, 90));
  p.drawRect(0, 0, kWorkspacePictureWidth - 1, kWorkspacePictureHeight - 1);
  return image;
}

}  // namespace

const QImage& workspacePicture() {
  static const QImage picture = drawPicture();
  return picture;
}

}  // namespace qrn::gui
