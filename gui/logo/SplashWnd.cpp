/*
 * Paints a black ground, then the picture, then the badge, and works out the badge position as
 * part of that painting. The setters only store the size class, picture size and placement;
 * SetPicture and ShowBadge also ask for a repaint. GetBadgePosition and GetLastBadgeArea therefore
 * answer what the last paint with a visible badge used, not what a setter has just stored. The
 * size class selects both the frame the picture is drawn in and the badge bitmap.
 */
#include "gui/logo/SplashWnd.h"

#include <QPainter>

#include "gui/logo/BadgeArt.h"
#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/MemFile.h"
#include "imaging/qt/ImageDrawProcessor.h"

namespace qrn::gui {

namespace {

// Draws a buffer through the library's drawing processor, its frame `reference`
// at `origin` of the painter.
void drawBuffer(QPainter& painter, CImageBuffer& buffer, QPoint origin, QSize reference, QSize size) {
  CImageDrawProcessor drawing;
  drawing.AddInput(&buffer);
  drawing.SetReferenceSize(reference.width(), reference.height());
  // paintEvent draws the badge with this same painter afterwards, so the translation must not
  // outlive the call.
  painter.save();
  painter.translate(origin);
  drawing.SetTarget(&painter, QRect(QPoint(0, 0), size), std::nullopt, 0);
  drawing.Process();
  painter.restore();
}

// The badge bitmap read with the BMP codec and drawn once into an image.
QImage loadBadge(int bitmapId) {
  const auto bytes = badgeBitmapFile(bitmapId);
  if (bytes.empty()) return {};
  CMemFile file(bytes);
  CImageDibCodecProcessor codec;
  codec.SetFile(&file);
  if (codec.Process() != CImageCodecProcessor::resultDone) return {};
  auto* buffer = codec.GetOutputAs<CImageBuffer>(0);
  if (!buffer || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0) return {};
  const QSize size(buffer->GetWidth(), buffer->GetHeight());
  // A new QImage has uninitialised pixels, hence the black fill; RGB32 carries no alpha, so the
  // badge covers the picture fully.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  drawBuffer(painter, *buffer, {0, 0}, size, size);
  return image;
}

}  // namespace

SplashWnd::SplashWnd(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SplashWnd"));
  // Qt no longer clears the widget before painting, so paintEvent has to fill the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

SplashWnd::~SplashWnd() = default;

int SplashWnd::sizeClassOf(int width, int height) {
  // Both sides count: 640x480 is small, 640x481 medium, and 500x700 large because of its height
  // alone.
  if (width <= 640 && height <= 480) return kClassSmall;
  if (width > 800 || height > 600) return kClassLarge;
  return kClassMedium;
}

QSize SplashWnd::frameSizeOf(int sizeClass) {
  switch (sizeClass) {
    case kClassLarge:
      return {1024, 768};
    case kClassSmall:
      return {640, 480};
    case kClassMedium:
      return {800, 600};
    default:
      return {0, 0};
  }
}

int SplashWnd::badgeBitmapOf(int sizeClass) {
  switch (sizeClass) {
    case kClassSmall:
      return IDB_BADGE_SMALL;
    case kClassMedium:
      return IDB_BADGE_MEDIUM;
    default:
      return IDB_BADGE_LARGE;
  }
}

void SplashWnd::SetSizeClass(int sizeClass) { sizeClass_ = sizeClass; }

int SplashWnd::GetFrameSize(QSize& size) const {
  size = frameSizeOf(sizeClass_);
  return sizeClass_;
}

bool SplashWnd::SetPicture(std::unique_ptr<CImageBuffer> picture) {
  // A null picture leaves the present one in place.
  if (!picture) return false;
  picture_ = std::move(picture);
  update();
  return true;
}

void SplashWnd::SetPictureSize(int width, int height) { pictureSize_ = QSize(width, height); }

void SplashWnd::SetPlacement(int index, int left, int top, int right, int bottom, int customX, int customY) {
  index_ = index;
  SetFrameRect(left, top, right, bottom);
  custom_ = QPoint(customX, customY);
}

void SplashWnd::ShowBadge(bool shown) {
  badgeShown_ = shown;
  update();
}

void SplashWnd::SetFrameRect(int left, int top, int right, int bottom) {
  // QRect takes an inclusive lower right corner, while callers pass exclusive edges: 0, 0, 800,
  // 600 ends at 799, 599 and is 800 wide.
  frameRect_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

const QImage& SplashWnd::badgeImage() {
  const int id = badgeBitmapOf(sizeClass_);
  // Decoded only when the class asks for another bitmap. The id is kept after a failed load too,
  // so a null image is not retried at each paint.
  if (id != badgeBitmapId_) {
    badge_ = loadBadge(id);
    badgeBitmapId_ = id;
  }
  return badge_;
}

void SplashWnd::computeBadgePosition(QSize badge) {
  // The frame rectangle's right and bottom, as the platform counts them.
  const int right = frameRect_.left() + frameRect_.width(), bottom = frameRect_.top() + frameRect_.height();
  // With an unknown class these three corners keep the previous position. In an 800x600 frame a
  // 100x40 badge at the lower right lands at 700, 560.
  const bool knownClass = sizeClass_ >= kClassLarge && sizeClass_ <= kClassMedium;
  switch (index_) {
    case kUpperLeft:
      badgePosition_ = {0, 0};
      break;
    case kUpperRight:
      if (knownClass) badgePosition_ = {right - badge.width(), 0};
      break;
    case kLowerLeft:
      if (knownClass) badgePosition_ = {0, bottom - badge.height()};
      break;
    case kLowerRight:
      if (knownClass) badgePosition_ = {right - badge.width(), bottom - badge.height()};
      break;
    case kCustom:
      badgePosition_ = custom_;
      break;
    default:
      break;
  }
}

void SplashWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (picture_) drawBuffer(painter, *picture_, {0, 0}, frameSizeOf(sizeClass_), pictureSize_);
  // Leaving here keeps the last area, so the place of a badge just hidden can still be asked for.
  if (!badgeShown_) return;
  const QImage& badge = badgeImage();
  if (badge.isNull()) return;
  computeBadgePosition(badge.size());
  // The badge's own rectangle, so that moving or hiding it repaints exactly it.
  lastBadgeArea_ = QRect(badgePosition_, badge.size());
  painter.drawImage(badgePosition_, badge);
}

}  // namespace qrn::gui
