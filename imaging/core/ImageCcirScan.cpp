#include "imaging/core/ImageCcirScan.h"

#include "imaging/core/ColorModel.h"

void CImageCcirScan::GetRGB(DWORD& r, DWORD& g, DWORD& b) {
  color::CcirToRgb(Sample(0), Sample(1), Sample(2), r, g, b);
}

void CImageCcirScan::GetCCIR(DWORD& y, DWORD& cb, DWORD& cr) {
  y = Sample(0);
  cb = Sample(1);
  cr = Sample(2);
}

void CImageCcirScan::WriteRGB(DWORD r, DWORD g, DWORD b) {
  DWORD y, cb, cr;
  color::RgbToCcir(r, g, b, y, cb, cr);
  WriteCCIR(y, cb, cr);
}

void CImageCcirScan::WriteCCIR(DWORD y, DWORD cb, DWORD cr) {
  Store(0, y);
  Store(1, cb);
  Store(2, cr);
}

void CImageCcirScan::WriteLuminance(DWORD y) { WriteCCIR(y, color::kHalf, color::kHalf); }
