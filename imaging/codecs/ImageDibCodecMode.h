#pragma once
// A BMP write mode: bits per pixel, whether it writes a palette, whether grey.

#include "imaging/core/ImageCodecMode.h"

class CImageDibCodecMode : public CImageCodecMode {
 public:
  CImageDibCodecMode(std::u16string name, DWORD identifier, int bitsPerPixel, bool palette, bool grey)
      : CImageCodecMode(std::move(name), identifier),
        m_bitsPerPixel(bitsPerPixel),
        m_palette(palette),
        m_grey(grey) {}

  int m_bitsPerPixel;
  bool m_palette;
  bool m_grey;
};
