#pragma once
// The preview that fills the boot-logo editor: the picture as the firmware
// shows it, drawn by the image library in the frame of its screen-size class,
// with the maker's badge on top. It also works out the badge position the
// editor sends to the logo module.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>

class CImageBuffer;

namespace qrn::gui {

class SplashWnd : public QWidget {
  Q_OBJECT

 public:
  enum SizeClass { kClassLarge = 0, kClassSmall = 1, kClassMedium = 2 };
  enum Placement { kUpperLeft = 0, kUpperRight = 1, kLowerLeft = 2, kLowerRight = 3, kCustom = 4 };

  explicit SplashWnd(QWidget* parent = nullptr);
  ~SplashWnd() override;

  // 1 within 640x480; 0 wider than 800 or taller than 600; else 2.
  static int sizeClassOf(int width, int height);
  // The class's frame: 1024x768, 640x480 or 800x600; empty for any other class.
  static QSize frameSizeOf(int sizeClass);
  // The badge bitmap of the class (215 for any class but 1 and 2).
  static int badgeBitmapOf(int sizeClass);

  void SetSizeClass(int sizeClass);
  int GetSizeClass() const { return sizeClass_; }
  // The frame of the current class; answers the class.
  int GetFrameSize(QSize& size) const;
  // Takes the picture over and repaints; false when given none.
  bool SetPicture(std::unique_ptr<CImageBuffer> picture);
  const CImageBuffer* picture() const { return picture_.get(); }
  void SetPictureSize(int width, int height);
  void SetPlacement(int index, int left, int top, int right, int bottom, int customX, int customY);
  // Sets badge shown and repaints the whole window.
  void ShowBadge(bool shown);
  bool badgeShown() const { return badgeShown_; }
  QPoint GetBadgePosition() const { return badgePosition_; }
  // Where the badge was last drawn: what to repaint before moving or hiding it.
  QRect GetLastBadgeArea() const { return lastBadgeArea_; }
  void SetFrameRect(int left, int top, int right, int bottom);
  QRect frameRect() const { return frameRect_; }
  int placementIndex() const { return index_; }
  // The badge bitmap of the current class as drawn (null when it cannot be read).
  const QImage& badgeImage();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void computeBadgePosition(QSize badge);

  std::unique_ptr<CImageBuffer> picture_;
  QSize pictureSize_;
  int sizeClass_ = kClassLarge;
  int index_ = kUpperLeft;
  QRect frameRect_;
  QPoint custom_;
  bool badgeShown_ = false;
  QPoint badgePosition_;
  QRect lastBadgeArea_;
  int badgeBitmapId_ = 0;
  QImage badge_;
};

}  // namespace qrn::gui
