#pragma once
// A list of equally sized images, made from one bitmap strip whose mask
// colour becomes transparent, as the panes build their row and header images.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <optional>
#include <vector>

class CImageList {
 public:
  CImageList() = default;
  explicit CImageList(QSize imageSize) : size_(imageSize) {}

  // Cuts a horizontal strip into images of the strip's height (or the given
  // width); pixels of the mask colour become transparent.
  static CImageList FromBitmap(const QImage& strip, int imageWidth, std::optional<QColor> maskColor);

  QSize ImageSize() const { return size_; }
  int Count() const { return static_cast<int>(images_.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
  // Adds one image (scaled to the list's size when it differs); its index.
  int Add(const QImage& image, std::optional<QColor> maskColor = std::nullopt);
  const QPixmap& Image(int index) const { return images_[index]; }
  // Draws an image with its top-left corner at the point; nothing for a bad index.
  void Draw(QPainter& painter, int index, QPoint topLeft) const;

 private:
  QSize size_;
  std::vector<QPixmap> images_;
};
