#pragma once
// A drawing surface over an image buffer: anything painted with painter()
// lands in a 24-bit copy of the buffer (or of a background colour) and is
// written back into the buffer when the surface is destroyed; without the
// load flag only the pixels that differ from the background are written.

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/Types.h"

class CImageBuffer;

class CImageBufferDC {
 public:
  CImageBufferDC(CImageBuffer& buffer, bool load, DWORD red, DWORD green, DWORD blue);
  ~CImageBufferDC();
  CImageBufferDC(const CImageBufferDC&) = delete;
  CImageBufferDC& operator=(const CImageBufferDC&) = delete;

  QPainter& painter() { return *painter_; }

 private:
  CImageBuffer& buffer_;
  bool load_;
  QRgb background_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
};
