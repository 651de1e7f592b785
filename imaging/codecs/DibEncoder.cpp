/*
 * Writes an image buffer to a stream as an uncompressed bitmap: optional file and info headers,
 * the palette, then the rows from the bottom up. The form sets the bit depth, the kind of palette
 * and which headers appear. The palette is chosen first, because its entry count enters the sizes
 * and offsets in the headers. Rows are then built from byte planes where the buffer offers them,
 * or else pixel by pixel through a scan.
 */
#include "imaging/codecs/DibEncoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/codecs/DibHeader.h"
#include "imaging/codecs/DibNearestColour.h"
#include "imaging/codecs/DibPixelRows.h"
#include "imaging/core/BitStream.h"
#include "imaging/core/BufferBytePlanes.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageGetOctreePaletteProcessor.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"

namespace dib {

namespace {

// Null means that pixels are stored as colours. A grey form gets an even ramp that ignores the
// picture; otherwise an octree picks at most 1 << bits colours from it.
std::unique_ptr<CColorPalette> ChoosePalette(const CImageBuffer& buffer, const EncodeForm& form) {
  if (!form.palette) return nullptr;
  if (form.grey) {
    std::vector<PaletteEntry> ramp;
    for (int i = 0; i < (1 << form.bits); ++i) {
      // Spreads the index over the byte: 4 bits give 0, 16, 32 up to 240, and 8 bits give 0 to
      // 255.
      const auto level = static_cast<BYTE>(i << (8 - form.bits));
      ramp.push_back({level, level, level, 0});
    }
    return std::make_unique<CColorPalette>(std::move(ramp));
  }
  CImageGetOctreePaletteProcessor octree;
  octree.SetMaxColors(1 << form.bits);
  octree.AddInput(const_cast<CImageBuffer*>(&buffer));
  octree.Process();
  return octree.TakePalette();
}

}  // namespace

bool EncodeBitmap(CBitStream& stream, const CImageBuffer& buffer, const EncodeForm& form,
                  const EncodeProgress& progress) {
  const int bits = form.bits;
  auto scan = buffer.CreateScan();
  if (!scan) return false;

  const std::unique_ptr<CColorPalette> palette = ChoosePalette(buffer, form);
  const auto n = static_cast<DWORD>(palette ? palette->GetEntryCount() : 0);
  const LONG width = buffer.GetWidth(), height = buffer.GetHeight();
  // Bitmap rows are padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes and fill 12.
  const ULONGLONG rowBytes = CDibHeader::RowBytes(width, bits);
  const auto imageSize = static_cast<DWORD>(rowBytes * static_cast<ULONGLONG>(height));
  LONG xres = 0, yres = 0;
  buffer.GetPixelsPerMeter(xres, yres);

  constexpr DWORD kHeaders = CDibHeader::kFileHeaderSize + CDibHeader::kInfoHeaderSize;
  ByteWriter head;
  if (form.fileHeader) {
    head.u16le(CDibHeader::kSignature).u32le(kHeaders + 4 * n + imageSize).u16le(0).u16le(0);
    head.u32le(kHeaders + 4 * n);
  }
  if (form.infoHeader) {
    // A positive height declares the rows as bottom-up, so both row loops below must run from
    // height - 1 to 0.
    head.u32le(CDibHeader::kInfoHeaderSize)
        .u32le(static_cast<DWORD>(width))
        .u32le(static_cast<DWORD>(height));
    head.u16le(1).u16le(static_cast<WORD>(bits)).u32le(CDibHeader::rgb).u32le(imageSize);
    head.u32le(static_cast<DWORD>(xres)).u32le(static_cast<DWORD>(yres)).u32le(n).u32le(n);
    if (palette)
      for (const PaletteEntry& e : palette->Entries()) head.u8(e.blue).u8(e.green).u8(e.red).u8(0);
  }
  // Room for the headers and pixels is reserved at once, so a memory file need not grow row by
  // row.
  if (auto* memory = dynamic_cast<CMemFile*>(stream.GetFile()))
    memory->Reserve(static_cast<std::size_t>(memory->GetPosition() + head.size() + imageSize));
  stream.Write(head.data().data(), static_cast<UINT>(head.size()));

  std::vector<BYTE> row(static_cast<std::size_t>(rowBytes));
  const bool indexed = palette && bits <= 8;
  const std::array<const BYTE*, 3> planes =
      (bits == 24 && !palette) || indexed ? imaging::RgbBytePlanes(buffer) : std::array<const BYTE*, 3>{};
  // A null first plane, for other depths or a buffer without byte planes, leads to the scan loop
  // below.
  if (planes[0]) {
    std::optional<NearestColour> nearest;
    if (indexed) nearest.emplace(palette->Entries());
    for (LONG y = height - 1; y >= 0; --y) {
      progress(height - 1 - y);
      // The planes have no gap between rows, so row y starts at y * width.
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      if (nearest)
        LoadIndexRow(planes[0] + at, planes[1] + at, planes[2] + at, static_cast<std::size_t>(width), bits,
                     *nearest, row.data());
      else
        LoadRgbRow24(planes[0] + at, planes[1] + at, planes[2] + at, static_cast<std::size_t>(width),
                     row.data());
      stream.Write(row.data(), static_cast<UINT>(row.size()));  // the padding after the pixels stays 0
    }
    return true;
  }
  for (LONG y = height - 1; y >= 0; --y) {
    progress(height - 1 - y);
    // Bits are only ever set below, so those of the previous row must be cleared first.
    std::fill(row.begin(), row.end(), 0);
    scan->MoveTo(0, y);
    std::size_t bit = 0;
    for (LONG x = 0; x < width; ++x) {
      DWORD r, g, b;
      scan->ReadRGB(r, g, b);
      // Keeps the top byte of each 32-bit channel, with red lowest. Written from the highest bit
      // down, 24 bits come out as blue, green, red, the order a bitmap needs.
      const DWORD colour = (b >> 24) << 16 | (g >> 24) << 8 | (r >> 24);
      const DWORD value = palette ? palette->GetNearestPaletteIndex(colour) : colour;
      // The first pixel takes the highest bits of a byte. At 4 bits, value 5 in pixel 1 sets bits
      // 5 and 7 counted from the top, 0x04 and 0x01, and so fills the low half.
      for (int i = bits - 1; i >= 0; --i, ++bit)
        if ((value >> i) & 1) row[bit >> 3] = static_cast<BYTE>(row[bit >> 3] | (0x80 >> (bit & 7)));
    }
    stream.Write(row.data(), static_cast<UINT>(row.size()));
  }
  return true;
}

}  // namespace dib
