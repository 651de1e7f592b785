#include "imaging/qt/ImageDrawProcessor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "imaging/core/ColorModel.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageChannelScan.h"
#include "imaging/core/ImageObject.h"
#include "imaging/core/ImageObjectsScan.h"
#include "imaging/core/ImageScan.h"

QRN_IMPLEMENT_DYNAMIC(CImageDrawProcessor, CImageProcessor)

namespace {

constexpr int kLutEntries = 4096;
constexpr DWORD kLighten = 0x20000000, kSaturate = 0x40000000;
// What a printer driver is sent at once when the picture goes in bands.
constexpr long long kBandBytes = 64000;

DWORD SaturatingAdd(DWORD a, DWORD b) { return a > 0xFFFFFFFF - b ? 0xFFFFFFFF : a + b; }

bool IsPrinter(const QPaintDevice* device) {
  return device && (device->devType() == QInternal::Printer || device->devType() == QInternal::Picture);
}

bool IsRasterDisplay(const QPaintDevice* device) {
  switch (device ? device->devType() : QInternal::UnknownDevice) {
    case QInternal::Widget:
    case QInternal::Pixmap:
    case QInternal::Image:
    case QInternal::CustomRaster:
    case QInternal::FramebufferObject:
    case QInternal::Pbuffer:
    case QInternal::OpenGL:
      return true;
    default:
      return false;
  }
}

}  // namespace

int CImageDrawProcessor::BandHeight(const QPaintDevice* device, int clipWidth, int clipHeight) {
  if (clipHeight <= 0) return 0;
  if (IsRasterDisplay(device)) return clipHeight;
  // A 24-bit row padded to whole 32-bit words.
  const long long rowBytes = (3LL * std::max(clipWidth, 0) + 3) & ~3LL;
  const long long rows = rowBytes > 0 ? kBandBytes / rowBytes : clipHeight;
  return static_cast<int>(std::clamp<long long>(rows, 1, clipHeight));
}

CImageDrawProcessor::CImageDrawProcessor() {
  // The screen's density; 96 dots per inch without a screen (offscreen runs).
  double dpiX = 96, dpiY = 96, width = 1024, height = 768;
  if (qGuiApp) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      dpiX = screen->logicalDotsPerInchX();
      dpiY = screen->logicalDotsPerInchY();
      width = screen->size().width();
      height = screen->size().height();
    }
  }
  screenPerMmX_ = dpiX / 25.4;
  screenPerMmY_ = dpiY / 25.4;
  screenDiagonal_ = std::hypot(width / screenPerMmX_, height / screenPerMmY_);
  assumedDiagonal_ = screenDiagonal_;
}

CImageDrawProcessor::~CImageDrawProcessor() = default;

void CImageDrawProcessor::SetTarget(QPainter* painter, const QRect& destination, std::optional<QRect> source,
                                    DWORD mode) {
  painter_ = painter;
  destination_ = destination;
  source_ = source;
  mode_ = mode;
}

void CImageDrawProcessor::SetReferenceSize(int width, int height) {
  referenceWidth_ = width;
  referenceHeight_ = height;
}

void CImageDrawProcessor::SetHighlightColour(DWORD red, DWORD green, DWORD blue) {
  highlight_[0] = red;
  highlight_[1] = green;
  highlight_[2] = blue;
}

void CImageDrawProcessor::SetHighlightRange(DWORD low, DWORD high) {
  highlightLow_ = low;
  highlightHigh_ = high;
}

void CImageDrawProcessor::SetWindow(DWORD low, DWORD high) {
  windowLow_ = low;
  windowHigh_ = high;
}

void CImageDrawProcessor::SetLutKind(int kind) { lutKind_ = kind; }

double CImageDrawProcessor::SetDiagonal(double millimetres) {
  const double previous = assumedDiagonal_;
  if (millimetres > 0) assumedDiagonal_ = millimetres;
  return previous;
}

void CImageDrawProcessor::GetPixelsPerMm(double& x, double& y, bool useDiagonal) const {
  x = screenPerMmX_;
  y = screenPerMmY_;
  const QPaintDevice* device = painter_ ? painter_->device() : nullptr;
  if (!device) return;
  if (!useDiagonal || IsPrinter(device)) {
    x = device->logicalDpiX() / 25.4;
    y = device->logicalDpiY() / 25.4;
  } else if (assumedDiagonal_ > 0) {
    x = screenPerMmX_ * screenDiagonal_ / assumedDiagonal_;
    y = screenPerMmY_ * screenDiagonal_ / assumedDiagonal_;
  }
}

void CImageDrawProcessor::MmToPixels(double mmX, double mmY, LONG& x, LONG& y, bool useDiagonal) const {
  double px = 0, py = 0;
  GetPixelsPerMm(px, py, useDiagonal);
  if (px <= 0 || py <= 0) {
    x = y = 0;
    return;
  }
  x = static_cast<LONG>(mmX * px);
  y = static_cast<LONG>(mmY * py);
}

void CImageDrawProcessor::PixelsToMm(LONG x, LONG y, double& mmX, double& mmY, bool useDiagonal) const {
  double px = 0, py = 0;
  GetPixelsPerMm(px, py, useDiagonal);
  mmX = px > 0 ? x / px : 0;
  mmY = py > 0 ? y / py : 0;
}

// One run of Process: the scans, cursors and object sets it needs.
class CImageDrawProcessor::Renderer {
 public:
  Renderer(const CImageDrawProcessor& owner, CImageBuffer& buffer) : p_(owner), buffer_(buffer) {
    for (auto& scan : scans_) {
      scan = buffer.CreateScan();
      if (!scan) continue;
      scan->SetWindow(p_.windowLow_, p_.windowHigh_);
      if (p_.lutKind_) scan->SetLutKind(kLutEntries, p_.lutKind_);
    }
    const CImageChannel* overlay = buffer.GetChannel(CImageBuffer::kOverlaySlot);
    if (overlay && overlay->HasData()) overlay_ = buffer.CreateChannelScan(CImageBuffer::kOverlaySlot);
    const CImageChannel* labels = buffer.GetChannel(CImageBuffer::kLabelSlot);
    if ((p_.mode_ & modeObjects) && labels && labels->HasData()) {
      labels_ = buffer.CreateChannelScan(CImageBuffer::kLabelSlot);
      nextLabels_ = buffer.CreateChannelScan(CImageBuffer::kLabelSlot);
      for (const auto& [id, object] : buffer.Objects()) {
        if (!object) continue;
        if (object->m_selected) selected_.push_back(id);
        if (object->m_highlighted) highlighted_.push_back(id);
      }
    }
  }

  bool valid() const { return scans_[0] && scans_[1]; }

  // Draws the device rows [rowBegin, rowEnd) and columns [colBegin, colEnd)
  // of the placement `place` (device units) onto the painter at device units.
  void draw(QPainter& painter, const QRect& place, int colBegin, int colEnd, int rowBegin, int rowEnd) {
    LONG width = 0, height = 0;
    buffer_.GetSize(width, height);
    const int columns = colEnd - colBegin;
    std::vector<int> columnMap(static_cast<std::size_t>(columns) + 1);
    for (int i = 0; i <= columns; ++i) {
      const long long c = static_cast<long long>(colBegin + i - place.left()) * width / place.width();
      columnMap[static_cast<std::size_t>(i)] = static_cast<int>(std::min<long long>(c, width));
    }
    QImage rows(columns, rowEnd - rowBegin, QImage::Format_ARGB32);
    for (int y = rowBegin; y < rowEnd; ++y) {
      const int r = static_cast<int>(static_cast<long long>(y - place.top()) * height / place.height());
      const int r2 = std::max(
          r + 1, static_cast<int>(static_cast<long long>(y + 1 - place.top()) * height / place.height()));
      QRgb* out = reinterpret_cast<QRgb*>(rows.scanLine(y - rowBegin));
      int current = -1;
      DWORD rgb[3] = {}, alpha = 255;
      bool outline = false;
      for (int i = 0; i < columns; ++i) {
        const int c = std::min(columnMap[static_cast<std::size_t>(i)], static_cast<int>(width) - 1);
        if (c != current) {
          const int next =
              std::max(c + 1, std::min(columnMap[static_cast<std::size_t>(i) + 1], static_cast<int>(width)));
          pixel(c, next, r, std::min(r2, static_cast<int>(height)), rgb, alpha, outline);
          current = c;
        }
        out[i] = qRgba(static_cast<int>(rgb[0] >> 24), static_cast<int>(rgb[1] >> 24),
                       static_cast<int>(rgb[2] >> 24), outline ? 255 : static_cast<int>(alpha));
      }
    }
    // The overlay's opacity a blends as screen x a + image x (255 - a): the
    // image is drawn over the target with alpha 255 - a.
    painter.drawImage(QPoint(colBegin, rowBegin), rows);
  }

 private:
  void pixel(int c, int cNext, int r, int rNext, DWORD rgb[3], DWORD& alpha, bool& outline) {
    CImageScan& scan = *scans_[0];
    scan.MoveTo(c, r);
    scan.GetDisplayRGB(rgb[0], rgb[1], rgb[2]);
    const DWORD luminance = scan.GetDisplayLuminance();
    if (p_.mode_ & (modeMinimum | modeMaximum)) project(c, cNext, r, rNext, rgb);
    alpha = 255;
    if (overlay_ && overlay_->MoveTo(c, r)) alpha = 255 - (overlay_->Get() >> 24);
    outline = false;
    if (labels_) markObjects(c, cNext, r, rNext, rgb, outline);
    if ((p_.mode_ & modeHighlight) && luminance >= p_.highlightLow_ && luminance <= p_.highlightHigh_)
      std::copy(p_.highlight_, p_.highlight_ + 3, rgb);
  }

  void project(int c, int cNext, int r, int rNext, DWORD rgb[3]) {
    const bool minimum = p_.mode_ & modeMinimum;
    CImageScan& scan = *scans_[1];
    for (int row = r; row < rNext; ++row) {
      scan.MoveTo(c, row);
      for (int col = c; col < cNext; ++col) {
        DWORD v[3];
        scan.ReadDisplayRGB(v[0], v[1], v[2]);
        for (int k = 0; k < 3; ++k) rgb[k] = minimum ? std::min(rgb[k], v[k]) : std::max(rgb[k], v[k]);
      }
    }
  }

  static bool Contains(const std::vector<WORD>& ids, DWORD id) {
    return std::find(ids.begin(), ids.end(), static_cast<WORD>(id)) != ids.end();
  }

  void markObjects(int c, int cNext, int r, int rNext, DWORD rgb[3], bool& outline) {
    const DWORD label = labels_->MoveTo(c, r) ? labels_->Get() : 0;
    if (label && Contains(selected_, label) && Contains(highlighted_, label)) {
      DWORD h = 0, l = 0, s = 0;
      color::RgbToHls(rgb[0], rgb[1], rgb[2], h, l, s);
      color::HlsToRgb(h, SaturatingAdd(l, kLighten), SaturatingAdd(s, kSaturate), rgb[0], rgb[1], rgb[2]);
    }
    // A label change towards the next column or row draws the outline.
    const auto edge = [&](int x, int y) {
      if (!nextLabels_->MoveTo(x, y)) return false;
      const DWORD other = nextLabels_->Get();
      if (other == label) return false;
      return highlighted_.empty() || Contains(highlighted_, label) || Contains(highlighted_, other);
    };
    if (edge(cNext, r) || edge(c, rNext)) {
      std::copy(p_.highlight_, p_.highlight_ + 3, rgb);
      outline = true;
    }
  }

  const CImageDrawProcessor& p_;
  CImageBuffer& buffer_;
  std::unique_ptr<CImageScan> scans_[2];
  std::unique_ptr<CImageChannelScan> overlay_, labels_, nextLabels_;
  std::vector<WORD> selected_, highlighted_;
};

int CImageDrawProcessor::Process() {
  auto* buffer = GetInputAs<CImageBuffer>(0);
  if (!painter_ || destination_.isEmpty() || !buffer || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0)
    return 0;
  const int width = buffer->GetWidth(), height = buffer->GetHeight();
  const bool direct = IsPrinter(painter_->device());

  QRect source;
  if (source_)
    source = *source_;
  else if (direct)
    source = destination_;
  else if (painter_->hasClipping())
    source = painter_->clipBoundingRect().toAlignedRect();
  else
    source = painter_->transform().inverted().mapRect(
        QRect(0, 0, painter_->device()->width(), painter_->device()->height()));

  // Centred in the reference area; a larger picture starts at its corner.
  const QRect placement(width < referenceWidth_ ? (referenceWidth_ - width) / 2 : 0,
                        height < referenceHeight_ ? (referenceHeight_ - height) / 2 : 0, width, height);
  // A picture smaller than the reference frame is drawn whole where it is
  // centred; otherwise the destination clips it.
  const bool centred = width < referenceWidth_ || height < referenceHeight_;
  QRect clip = source.intersected(centred ? destination_.united(placement) : destination_);

  const QTransform toDevice = painter_->transform();
  const QRect place = toDevice.mapRect(placement);
  clip = toDevice.mapRect(clip).intersected(place);
  if (clip.isEmpty() || place.isEmpty()) return 0;

  Renderer renderer(*this, *buffer);
  if (!renderer.valid()) return 0;
  painter_->save();
  painter_->resetTransform();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  const int band = BandHeight(painter_->device(), clip.width(), clip.height());
  for (int top = clip.top(); top <= clip.bottom(); top += band)
    renderer.draw(*painter_, place, clip.left(), clip.right() + 1, top,
                  std::min(top + band, clip.bottom() + 1));
  painter_->restore();
  return 0;
}
