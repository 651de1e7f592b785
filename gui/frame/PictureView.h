#pragma once
// The pane under the workspace tree: picture 227 centred horizontally at the
// top of a white background, scrolling when the pane is smaller than it.

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

namespace qrn::gui {

class PictureView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);
  explicit PictureView(QImage picture, QWidget* parent = nullptr);

  // The picture's rectangle for a pane of that width: centred when the width
  // exceeds the picture's, else at x 0; always at the top.
  QRect imageRect(int width) const;
  const QImage& picture() const { return picture_; }
  // The pane shrinks freely: its strip is set by the workspace window.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateScrollSizes();

  QImage picture_;
};

}  // namespace qrn::gui
