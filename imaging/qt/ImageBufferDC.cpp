#include "imaging/qt/ImageBufferDC.h"

#include <algorithm>

#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageScan.h"

CImageBufferDC::CImageBufferDC(CImageBuffer& buffer, bool load, DWORD red, DWORD green, DWORD blue)
    : buffer_(buffer),
      load_(load),
      background_(
          qRgb(static_cast<int>(red >> 24), static_cast<int>(green >> 24), static_cast<int>(blue >> 24))),
      image_(std::max<LONG>(buffer.GetWidth(), 1), std::max<LONG>(buffer.GetHeight(), 1),
             QImage::Format_RGB32) {
  image_.fill(background_);
  std::unique_ptr<CImageScan> scan = load ? buffer.CreateScan() : nullptr;
  for (LONG y = 0; scan && y < buffer.GetHeight(); ++y) {
    scan->MoveTo(0, y);
    QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (LONG x = 0; x < buffer.GetWidth(); ++x) {
      DWORD r = 0, g = 0, b = 0;
      scan->ReadRGB(r, g, b);
      row[x] = qRgb(static_cast<int>(r >> 24), static_cast<int>(g >> 24), static_cast<int>(b >> 24));
    }
  }
  painter_ = std::make_unique<QPainter>(&image_);
}

CImageBufferDC::~CImageBufferDC() {
  painter_->end();
  std::unique_ptr<CImageScan> scan = buffer_.CreateScan();
  for (LONG y = 0; scan && y < buffer_.GetHeight(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    for (LONG x = 0; x < buffer_.GetWidth(); ++x) {
      if (!load_ && (row[x] & 0xFFFFFF) == (background_ & 0xFFFFFF)) continue;
      scan->MoveTo(x, y);
      scan->WriteRGB(static_cast<DWORD>(qRed(row[x])) << 24, static_cast<DWORD>(qGreen(row[x])) << 24,
                     static_cast<DWORD>(qBlue(row[x])) << 24);
    }
  }
}
