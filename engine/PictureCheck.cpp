#include "engine/PictureCheck.h"

#include "platform/ByteCursor.h"

namespace {

PictureFit fitOf(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return PictureFit::NotAPicture;
  return width <= kMaxPictureWidth && height <= kMaxPictureHeight ? PictureFit::Fits : PictureFit::TooLarge;
}

// File header, then a core (12-byte) or an info (40 bytes or more) header.
PictureFit bmpFit(std::span<const std::uint8_t> bytes) {
  ByteCursor c(bytes);
  std::uint16_t magic = 0, planes = 0, bitCount = 0;
  std::uint32_t fileSize = 0, reserved = 0, bitsOffset = 0, infoSize = 0;
  if (!c.u16le(magic) || magic != 0x4D42) return PictureFit::NotAPicture;
  c.u32le(fileSize);
  c.u32le(reserved);
  c.u32le(bitsOffset);
  if (!c.u32le(infoSize)) return PictureFit::NotAPicture;
  std::uint32_t width = 0, height = 0;
  if (infoSize == 12) {
    std::uint16_t w = 0, h = 0;
    c.u16le(w);
    c.u16le(h);
    width = w;
    height = h;
  } else if (infoSize >= 40) {
    std::uint32_t w = 0, h = 0;
    c.u32le(w);
    c.u32le(h);
    const auto signedWidth = static_cast<std::int32_t>(w);
    const auto signedHeight = static_cast<std::int32_t>(h);
    if (signedWidth <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return PictureFit::NotAPicture;
    width = static_cast<std::uint32_t>(signedWidth);
    height = static_cast<std::uint32_t>(signedHeight < 0 ? -signedHeight : signedHeight);
  } else {
    return PictureFit::NotAPicture;
  }
  c.u16le(planes);
  if (!c.u16le(bitCount) || planes != 1) return PictureFit::NotAPicture;
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return PictureFit::NotAPicture;
  }
  return bitsOffset < bytes.size() ? fitOf(width, height) : PictureFit::NotAPicture;
}

bool isStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers up to the first frame header; the scan or the end before it fails.
PictureFit jpegFit(std::span<const std::uint8_t> bytes) {
  ByteCursor c(bytes);
  std::uint16_t soi = 0;
  if (!c.u16be(soi) || soi != 0xFFD8) return PictureFit::NotAPicture;
  for (;;) {
    std::uint8_t prefix = 0, marker = 0;
    if (!c.u8(prefix) || prefix != 0xFF) return PictureFit::NotAPicture;
    do {
      if (!c.u8(marker)) return PictureFit::NotAPicture;
    } while (marker == 0xFF);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return PictureFit::NotAPicture;
    std::uint16_t length = 0;
    if (!c.u16be(length) || length < 2) return PictureFit::NotAPicture;
    if (isStartOfFrame(marker)) {
      std::uint8_t precision = 0;
      std::uint16_t height = 0, width = 0;
      c.u8(precision);
      c.u16be(height);
      if (!c.u16be(width) || length < 8) return PictureFit::NotAPicture;
      return fitOf(width, height);
    }
    if (!c.skip(length - 2u)) return PictureFit::NotAPicture;
  }
}

}  // namespace

PictureFit pictureFit(std::span<const std::uint8_t> bytes) {
  const PictureFit bmp = bmpFit(bytes);
  return bmp != PictureFit::NotAPicture ? bmp : jpegFit(bytes);
}
