#include "imaging/core/ImageHlsScan.h"

#include "imaging/core/ColorModel.h"

void CImageHlsScan::GetRGB(DWORD& r, DWORD& g, DWORD& b) {
  color::HlsToRgb(Sample(0), Sample(1), Sample(2), r, g, b);
}

void CImageHlsScan::GetHLS(DWORD& h, DWORD& l, DWORD& s) {
  h = Sample(0);
  l = Sample(1);
  s = Sample(2);
}

void CImageHlsScan::WriteRGB(DWORD r, DWORD g, DWORD b) {
  DWORD h, l, s;
  color::RgbToHls(r, g, b, h, l, s);
  WriteHLS(h, l, s);
}

void CImageHlsScan::WriteHLS(DWORD h, DWORD l, DWORD s) {
  Store(0, h);
  Store(1, l);
  Store(2, s);
}

void CImageHlsScan::WriteLuminance(DWORD y) { WriteHLS(color::kNoHue, y, 0); }
