#include "imaging/codecs/DibHeader.h"

#include <algorithm>

#include "imaging/codecs/DibStreamReads.h"
#include "imaging/core/ImageCodecProcessor.h"
#include "imaging/core/ImageSizeLimits.h"
#include "platform/ByteCursor.h"

namespace {

constexpr DWORD kCoreSize = 12;
constexpr DWORD kInfoSize = CDibHeader::kInfoHeaderSize;
constexpr DWORD kOs2LongSize = 64;
constexpr DWORD kV4Size = 108;
// Header bytes beyond the V5 header are skipped, never held.
constexpr DWORD kLargestHeader = 124;
constexpr DWORD kMaxPaletteEntries = 65536;
constexpr LONG kFallbackResolution = 2835;

// Reads and drops count bytes in bounded pieces.
void SkipBytes(CBitStream& stream, ULONGLONG count) {
  BYTE scratch[512];
  while (count > 0) {
    const UINT piece = static_cast<UINT>(std::min<ULONGLONG>(count, sizeof scratch));
    dib::ReadExactly(stream, scratch, piece);
    count -= piece;
  }
}

}  // namespace

int CDibHeader::Read(CBitStream& stream, bool withFileHeader, const std::function<bool(LONG, LONG)>& fits) {
  const ULONGLONG start = stream.GetPosition();
  DWORD offBits = 0;
  if (withFileHeader) {
    BYTE raw[kFileHeaderSize] = {};
    const UINT got = stream.Read(raw, kFileHeaderSize);
    ByteCursor in(raw, got);
    WORD signature = 0;
    if (!in.u16le(signature) || signature != kSignature) return CImageCodecProcessor::statusNormal;
    if (got < kFileHeaderSize) dib::ThrowEndOfFile();
    in.seek(10);
    in.u32le(offBits);
  }

  BYTE sizeBytes[4] = {};
  const UINT gotSize = stream.Read(sizeBytes, 4);
  ByteCursor sizeCursor(sizeBytes, gotSize);
  DWORD headerSize = 0;
  if (!sizeCursor.u32le(headerSize) || headerSize == 0) return CImageCodecProcessor::statusNormal;
  std::vector<BYTE> headerBytes(sizeBytes, sizeBytes + 4);
  const DWORD kept = std::min(headerSize, kLargestHeader);
  if (headerSize >= 4) {
    headerBytes.resize(kept >= 4 ? kept : 4);
    dib::ReadExactly(stream, headerBytes.data() + 4, static_cast<UINT>(headerBytes.size() - 4));
  }
  if (!Parse(headerBytes, headerSize)) return CImageCodecProcessor::statusUnsupported;
  // The caller's limit goes first, so that no part of a picture it would
  // refuse is read.
  if (!fits(width_, height_)) return CImageCodecProcessor::statusTooLarge;
  if (headerSize > kLargestHeader) SkipBytes(stream, headerSize - kLargestHeader);
  if (const DWORD maskBytes = TrailingMaskBytes()) {
    std::vector<BYTE> masks(maskBytes);
    dib::ReadExactly(stream, masks.data(), maskBytes);
    ParseTrailingMasks(masks);
  }

  if (!SettlePixelFormat()) return CImageCodecProcessor::statusUnsupported;
  if (width_ <= 0 || height_ <= 0 || !ImageSizeWithinLimits(width_, height_))
    return CImageCodecProcessor::statusUnsupported;
  const DWORD entries = colorsUsed_ ? colorsUsed_ : bitCount_ <= 8 ? (1u << bitCount_) : 0;
  if (!ReadPalette(stream, entries)) return CImageCodecProcessor::statusUnsupported;
  if (offBits != 0) stream.Seek(start + offBits);
  // Uncompressed rows must all be there before a picture of their size is
  // made: a tiny file cannot declare megapixels and cost their allocation.
  if (compression_ == rgb || compression_ == bitfields) {
    const ULONGLONG length = stream.GetFile()->GetLength(), position = stream.GetPosition();
    if (length < position ||
        length - position < RowBytes(width_, bitCount_) * static_cast<ULONGLONG>(height_))
      dib::ThrowEndOfFile();
  }
  return kAccepted;
}

bool CDibHeader::Parse(std::span<const BYTE> bytes, DWORD size) {
  size_ = size;
  if (size < kCoreSize || (size > kCoreSize && size < 16)) return false;
  ByteCursor in(bytes);
  in.skip(4);
  if (size == kCoreSize) {
    kind_ = core;
    WORD w = 0, h = 0, planes = 0, bits = 0;
    if (!in.u16le(w) || !in.u16le(h) || !in.u16le(planes) || !in.u16le(bits)) return false;
    width_ = w;
    // A height with its top bit set is a top-down picture.
    topDown_ = h & 0x8000;
    height_ = topDown_ ? 0x10000 - h : h;
    bitCount_ = bits;
    return true;
  }
  kind_ = size < kInfoSize || size == kOs2LongSize ? os2 : size >= kV4Size ? v4 : info;
  DWORD w = 0, h = 0, compression = 0, imageSize = 0, xres = 0, yres = 0, used = 0;
  WORD planes = 0, bits = 0;
  if (!in.u32le(w) || !in.u32le(h) || !in.u16le(planes) || !in.u16le(bits)) return false;
  // OS/2 2.x headers may end after any field; the rest keep their defaults.
  if (in.remaining() >= 4) in.u32le(compression);
  if (in.remaining() >= 4) in.u32le(imageSize);
  if (in.remaining() >= 4 && in.u32le(xres)) xPelsPerMeter_ = static_cast<LONG>(xres);
  if (in.remaining() >= 4 && in.u32le(yres)) yPelsPerMeter_ = static_cast<LONG>(yres);
  if (in.remaining() >= 4) in.u32le(used);
  width_ = static_cast<LONG>(w);
  const LONGLONG signedHeight = static_cast<LONG>(h);
  topDown_ = signedHeight < 0;
  height_ =
      static_cast<LONG>(topDown_ ? (-signedHeight > 0x7FFFFFFF ? 0x7FFFFFFF : -signedHeight) : signedHeight);
  bitCount_ = bits;
  compression_ = compression;
  colorsUsed_ = used;
  if (kind_ != os2 && size >= 52) {
    in.seek(40);
    for (std::size_t i = 0; i < (size >= 56 ? 4u : 3u); ++i) in.u32le(masks_[i]);
  }
  return true;
}

DWORD CDibHeader::TrailingMaskBytes() const {
  if (kind_ != info || size_ != kInfoSize) return 0;
  if (compression_ == bitfields) return 12;
  if (compression_ == alphaBitfields) return 16;
  return 0;
}

void CDibHeader::ParseTrailingMasks(std::span<const BYTE> bytes) {
  ByteCursor in(bytes);
  for (DWORD& mask : masks_)
    if (!in.u32le(mask)) break;
}

bool CDibHeader::SettlePixelFormat() {
  if (bitCount_ == 15) bitCount_ = 16;
  const bool os2Coding = kind_ == os2 && compression_ >= bitfields;
  const bool withMasks = compression_ == bitfields || compression_ == alphaBitfields;
  switch (bitCount_) {
    case 1:
    case 2:
    case 4:
    case 8:
      if (compression_ > rle4 || os2Coding) return false;
      // RLE8 codes 8-bit pixels and RLE4 4-bit ones; any other pairing is not a bitmap.
      return !(compression_ == rle8 && bitCount_ != 8) && !(compression_ == rle4 && bitCount_ != 4);
    case 16:
    case 24:
    case 32:
      if ((compression_ != rgb && !withMasks) || os2Coding) return false;
      // Without bit fields the file has no alpha, whatever its header says.
      if (!withMasks)
        masks_ = bitCount_ == 16 ? std::array<DWORD, 4>{0x7C00, 0x3E0, 0x1F, 0}
                                 : std::array<DWORD, 4>{0xFF0000, 0xFF00, 0xFF, 0};
      // Mask bits beyond the pixel's own bits read nothing from the file.
      if (bitCount_ < 32)
        for (DWORD& mask : masks_) mask &= (1u << bitCount_) - 1;
      compression_ = bitfields;
      return true;
    default:
      return false;
  }
}

bool CDibHeader::ReadPalette(CBitStream& stream, DWORD entries) {
  palette_.clear();
  if (entries > kMaxPaletteEntries) return false;
  const int entryBytes = kind_ == core ? 3 : 4;
  std::vector<BYTE> raw(static_cast<std::size_t>(entries) * static_cast<std::size_t>(entryBytes));
  if (!raw.empty()) dib::ReadExactly(stream, raw.data(), static_cast<UINT>(raw.size()));
  ByteCursor in(raw);
  greyPalette_ = entries > 0 && bitCount_ <= 8;
  palette_.reserve(entries);
  for (DWORD i = 0; i < entries; ++i) {
    BYTE b = 0, g = 0, r = 0, reserved = 0;
    in.u8(b);
    in.u8(g);
    in.u8(r);
    if (entryBytes == 4) in.u8(reserved);
    palette_.push_back({r, g, b});
    greyPalette_ = greyPalette_ && r == g && g == b;
  }
  return true;
}

ULONGLONG CDibHeader::RowBytes(LONG width, int bits) {
  return (static_cast<ULONGLONG>(width) * static_cast<ULONGLONG>(bits) + 31) / 32 * 4;
}

std::array<LONG, 2> CDibHeader::Resolution() const {
  LONG x = xPelsPerMeter_, y = yPelsPerMeter_;
  if (x <= 0) x = y;
  if (y <= 0) y = x;
  if (x <= 0 || y <= 0) x = y = kFallbackResolution;
  return {x, y};
}
