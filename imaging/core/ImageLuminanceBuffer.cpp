#include "imaging/core/ImageLuminanceBuffer.h"

#include "imaging/core/ImageLuminanceScan.h"

QRN_IMPLEMENT_DYNCREATE(CImageLuminanceBuffer, CImageBuffer)

CImageLuminanceBuffer::CImageLuminanceBuffer() { SetChannelDef(3, 1, 1, 0, 0); }

std::unique_ptr<CImageScan> CImageLuminanceBuffer::CreateScan() const {
  return std::make_unique<CImageLuminanceScan>(ScanChannels({3}));
}

void CImageLuminanceBuffer::Convert(CImageScan& source, CImageScan& destination) const {
  ConvertWith(source, destination,
              [](CImageScan& from, CImageScan& to) { to.WriteLuminance(from.ReadLuminance()); });
}
