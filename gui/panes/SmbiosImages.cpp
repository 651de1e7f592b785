/*
 * Draws the sign with QPainter over a strip already filled with the mask colour, so whatever the
 * sign does not cover stays mask.
 */
#include "gui/panes/SmbiosImages.h"

#include <QPainter>
#include <QPainterPath>

namespace qrn::gui {
namespace {

// A speech bubble with a question mark: the end user is asked for the string.
void drawPromptSign(QPainter& painter, int left) {
  painter.save();
  painter.translate(left, 0);
  // Blended edge pixels would no longer equal the mask colour and would show as a fringe.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 10), 3, 3);
  bubble.moveTo(4, 11.5);
  bubble.lineTo(3, 15);
  bubble.lineTo(8, 11.5);
  painter.setPen(QPen(QColor(0, 0, 128), 1));
  painter.setBrush(QColor(255, 255, 192));
  // Merges the tail with the rounded body, so no line is stroked where they meet.
  painter.drawPath(bubble.simplified());
  QFont font;
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 128));
  painter.drawText(QRect(1, 1, 14, 11), Qt::AlignCenter, QStringLiteral("?"));
  painter.restore();
}

QImage strip(int images, const QColor& mask) {
  QImage image(kSmbiosImageSize * images, kSmbiosImageSize, QImage::Format_RGB32);
  image.fill(mask);
  return image;
}

}  // namespace

QImage smbiosRowStrip() {
  QImage image = strip(2, kSmbiosRowMaskColor);
  QPainter painter(&image);
  // Starts at x = 16, which leaves pixels 0 to 15 plain mask for image 0.
  drawPromptSign(painter, kSmbiosImageSize);
  return image;
}

QImage smbiosHeaderStrip() {
  QImage image = strip(1, kSmbiosHeaderMaskColor);
  QPainter painter(&image);
  drawPromptSign(painter, 0);
  return image;
}

}  // namespace qrn::gui
