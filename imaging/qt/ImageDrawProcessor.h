#pragma once
// Renders an image buffer (input 0) through a QPainter: the picture is
// centred in a reference area, each device pixel of the visible part is
// mapped to an image pixel (with min or max projection when shrinking),
// coloured through the buffer's display window and colour table, luminance
// ranges and labelled objects are highlighted, and the overlay plane (slot
// 19) blends the picture with what the target already shows.

#include <QRect>
#include <optional>

#include "imaging/core/ImageProcessor.h"
#include "platform/Types.h"

class QPainter;
class QPaintDevice;

class CImageDrawProcessor : public CImageProcessor {
  QRN_DECLARE_DYNAMIC(CImageDrawProcessor)

 public:
  enum Mode : DWORD {
    modeMinimum = 0x01,    // darkest of the image pixels under a device pixel
    modeMaximum = 0x02,    // brightest (modeMinimum wins when both are set)
    modeHighlight = 0x20,  // luminance inside the highlight range in the highlight colour
    modeObjects = 0x40,    // outline and lighten the labelled objects of slot 20
  };

  CImageDrawProcessor();
  ~CImageDrawProcessor() override;

  // Without a source rectangle the painter's clip (or its whole device) is used.
  void SetTarget(QPainter* painter, const QRect& destination, std::optional<QRect> source, DWORD mode);
  void SetReferenceSize(int width, int height);
  void SetHighlightColour(DWORD red, DWORD green, DWORD blue);
  void SetHighlightRange(DWORD low, DWORD high);
  void SetWindow(DWORD low, DWORD high);
  void SetLutKind(int kind);

  double GetDiagonal() const { return assumedDiagonal_; }
  // A value of 0 or less is ignored; returns the previous value.
  double SetDiagonal(double millimetres);
  void GetPixelsPerMm(double& x, double& y, bool useDiagonal) const;
  void MmToPixels(double mmX, double mmY, LONG& x, LONG& y, bool useDiagonal) const;
  void PixelsToMm(LONG x, LONG y, double& mmX, double& mmY, bool useDiagonal) const;

  // Draws input 0; always 0.
  int Process() override;

  // The rows drawn per band: the whole clip on a raster display (widget,
  // pixmap, image); on any other device (printer, PDF writer, picture) as
  // many rows of 24-bit pixels as fit in 64000 bytes, at least 1 and at
  // most the clip height.
  static int BandHeight(const QPaintDevice* device, int clipWidth, int clipHeight);

 private:
  class Renderer;

  QPainter* painter_ = nullptr;
  QRect destination_;
  std::optional<QRect> source_;
  DWORD mode_ = 0;
  DWORD highlight_[3] = {0xFFFFFFFF, 0, 0};
  DWORD highlightLow_ = 0, highlightHigh_ = 0xFFFFFFFF;
  DWORD windowLow_ = 0, windowHigh_ = 0xFFFFFFFF;
  int lutKind_ = 0;
  int referenceWidth_ = 1024, referenceHeight_ = 768;
  double screenPerMmX_ = 0, screenPerMmY_ = 0;
  double screenDiagonal_ = 0, assumedDiagonal_ = 0;
};
