/*
 * Turns strips and single images into pixmaps of one size, passing both through the same masking
 * step first, and paints them by index.
 */
#include "gui/treelist/ImageList.h"

namespace {

QImage WithMask(const QImage& source, std::optional<QColor> maskColor) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  if (!maskColor) return image;
  // Alpha is left out of the comparison, so a pixel matches by its RGB value whatever its opacity.
  const QRgb mask = maskColor->rgb() & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == mask) line[x] = 0;
  }
  return image;
}

}  // namespace

CImageList CImageList::FromBitmap(const QImage& strip, int imageWidth, std::optional<QColor> maskColor) {
  const int height = strip.height();
  const int width = imageWidth > 0 ? imageWidth : height;
  CImageList list(QSize(width, height));
  if (strip.isNull() || width <= 0) return list;
  const QImage masked = WithMask(strip, maskColor);
  // A remainder narrower than one image is dropped: a 50 pixel strip cut at 16 gives images at 0,
  // 16 and 32.
  for (int x = 0; x + width <= masked.width(); x += width)
    list.images_.push_back(QPixmap::fromImage(masked.copy(x, 0, width, height)));
  return list;
}

int CImageList::Add(const QImage& image, std::optional<QColor> maskColor) {
  if (image.isNull()) return -1;
  // The first image sets the size of a list made without one.
  if (size_.isEmpty()) size_ = image.size();
  QImage masked = WithMask(image, maskColor);
  if (masked.size() != size_) masked = masked.scaled(size_);
  images_.push_back(QPixmap::fromImage(masked));
  return Count() - 1;
}

void CImageList::Draw(QPainter& painter, int index, QPoint topLeft) const {
  if (IsValidIndex(index)) painter.drawPixmap(topLeft, images_[index]);
}
