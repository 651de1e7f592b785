#include "imaging/codecs/ImageDibCodecProcessor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <utility>

#include "imaging/codecs/DibNearestColour.h"
#include "imaging/codecs/ImageDibCodecMode.h"
#include "imaging/core/BufferBytePlanes.h"
#include "imaging/core/FastPaths.h"
#include "imaging/core/FileException.h"
#include "imaging/core/ImageGetOctreePaletteProcessor.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"

QRN_IMPLEMENT_DYNCREATE(CImageDibCodecProcessor, CImageCodecProcessor)

namespace {

constexpr UINT kStreamBuffer = 4096;
constexpr WORD kSignature = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
// Header bytes beyond the V5 header are skipped, never held.
constexpr DWORD kLargestHeader = 124;
constexpr DWORD kMaxPaletteEntries = 65536;
constexpr LONG kFallbackResolution = 2835;

[[noreturn]] void ThrowEndOfFile() { AfxThrowFileException(CFileException::endOfFile, -1); }

void ReadExactly(CBitStream& stream, void* bytes, UINT count) {
  if (stream.Read(bytes, count) != count) ThrowEndOfFile();
}

// Reads and drops count bytes in bounded pieces.
void SkipBytes(CBitStream& stream, ULONGLONG count) {
  BYTE scratch[512];
  while (count > 0) {
    const UINT piece = static_cast<UINT>(std::min<ULONGLONG>(count, sizeof scratch));
    ReadExactly(stream, scratch, piece);
    count -= piece;
  }
}

// The next two bytes of run-length data; false when the data ends cleanly
// between pairs and that is allowed.
bool ReadPair(CBitStream& stream, BYTE& a, BYTE& b, bool endAllowed) {
  BYTE pair[2];
  const UINT got = stream.Read(pair, 2);
  if (got == 0 && endAllowed) return false;
  if (got != 2) ThrowEndOfFile();
  a = pair[0];
  b = pair[1];
  return true;
}

// The escapes after a zero count, other than absolute runs: 0 ends the line,
// 1 the picture (false), 2 moves by the next pair.
template <class Column>
bool ApplyRunLengthEscape(CBitStream& stream, BYTE code, LONG& fileRow, Column& x) {
  if (code == 1) return false;
  if (code == 0) {
    ++fileRow;
    x = 0;
  } else {
    BYTE dx = 0, dy = 0;
    ReadPair(stream, dx, dy, false);
    x += dx;
    fileRow += dy;
  }
  return true;
}

// Most-significant-first bits of one row already in memory.
class RowBits {
 public:
  explicit RowBits(const std::vector<BYTE>& row) : row_(row) {}
  DWORD Next(int bits) {
    DWORD v = 0;
    for (int i = 0; i < bits; ++i, ++bit_) {
      const std::size_t byte = bit_ >> 3;
      const DWORD b = byte < row_.size() ? (row_[byte] >> (7 - (bit_ & 7))) & 1u : 0u;
      v = v << 1 | b;
    }
    return v;
  }

 private:
  const std::vector<BYTE>& row_;
  std::size_t bit_ = 0;
};

// Copies the samples of pixel (0, 0) over every colour plane of a picture
// just created, tile by tile and row by row, so that a picture of one colour
// costs a few block writes instead of a call per pixel. Planes still 0 there
// are 0 everywhere already and are left unallocated.
void FillLikeFirstPixel(CImageBuffer& buffer) {
  for (int slot = 0; slot < CImageBuffer::kOverlaySlot; ++slot) {
    CImageChannel* channel = buffer.GetChannel(slot);
    if (!channel || channel->GetTileCount() == 0 || !channel->HasData()) continue;
    const auto bytes = static_cast<std::size_t>(channel->GetBytesPerSample());
    BYTE* block = nullptr;
    ULONGLONG offset = 0;
    channel->GetTile(0, block, offset, -1);
    std::array<BYTE, 4> sample{};
    std::copy_n(block + offset * bytes, bytes, sample.begin());
    if (sample == std::array<BYTE, 4>{}) continue;
    const LONG tileWidth = channel->GetTileWidth(), tileHeight = channel->GetTileHeight();
    for (LONG tile = 0; tile < channel->GetTileCount(); ++tile) {
      const LONG column0 = tile % channel->GetTilesAcross() * tileWidth;
      const LONG row0 = tile / channel->GetTilesAcross() * tileHeight;
      const LONG columns = std::min(tileWidth, channel->GetSampleWidth() - column0);
      const LONG rows = std::min(tileHeight, channel->GetSampleHeight() - row0);
      if (columns <= 0 || rows <= 0) continue;
      channel->GetTile(tile, block, offset, -1);
      for (LONG r = 0; r < rows; ++r) {
        BYTE* row = block + (offset + static_cast<ULONGLONG>(r) * static_cast<ULONGLONG>(tileWidth)) * bytes;
        if (bytes == 1) {
          std::fill_n(row, columns, sample[0]);
        } else {
          for (LONG c = 0; c < columns; ++c) std::copy_n(sample.begin(), bytes, row + static_cast<std::size_t>(c) * bytes);
        }
      }
    }
    channel->IncrementChangeCount();
  }
}

// One channel of a bit-field pixel, scaled to the full range: a field of n
// bits holding v gives v * 255 / (2^n - 1), rounded, so that its largest
// value is white rather than a darker shade with zeros below.
class BitField {
 public:
  BitField() = default;
  explicit BitField(DWORD mask) : mask_(mask), low_(mask ? std::countr_zero(mask) : 0), max_(mask >> low_) {}
  // The sample in every byte of the value, so that any sample size holds it.
  DWORD Sample(DWORD pixel) const {
    if (max_ == 0) return 0;
    const ULONGLONG v = (pixel & mask_) >> low_;
    const auto level = static_cast<DWORD>((v * 510 + max_) / (2ull * max_));
    return level * 0x01010101u;
  }

 private:
  DWORD mask_ = 0;
  int low_ = 0;
  DWORD max_ = 0;
};

ULONGLONG RowBytes(LONG width, int bits) {
  return (static_cast<ULONGLONG>(width) * static_cast<ULONGLONG>(bits) + 31) / 32 * 4;
}

}  // namespace

CImageDibCodecProcessor::CImageDibCodecProcessor() {
  AddMode(std::make_unique<CImageDibCodecMode>(u"True colors", trueColors, 24, false, false));
  AddMode(std::make_unique<CImageDibCodecMode>(u"256 colors", colors256, 8, true, false));
  AddMode(std::make_unique<CImageDibCodecMode>(u"256 gray scale", grey256, 8, true, true));
  AddMode(std::make_unique<CImageDibCodecMode>(u"16 colors", colors16, 4, true, false));
  AddMode(std::make_unique<CImageDibCodecMode>(u"16 gray scale", grey16, 4, true, true));
}

CImageDibCodecProcessor::~CImageDibCodecProcessor() = default;

int CImageDibCodecProcessor::Refuse(int status) {
  SetStatusCode(status);
  return resultFailed;
}

int CImageDibCodecProcessor::Decode() {
  CBitStream stream(GetFile(), kStreamBuffer);
  int result = resultFailed;
  try {
    result = DecodeFrom(stream);
  } catch (...) {
    // The file is left where the failure happened; no read-ahead is given back.
    stream.ResetState();
    stream.Detach();
    throw;
  }
  stream.Detach();
  return result;
}

void CImageDibCodecProcessor::StatusForRow(LONG row, LONG height) {
  SetStatus(GetName(), static_cast<int>(static_cast<LONGLONG>(row) * 100 / height));
}

bool CImageDibCodecProcessor::ReadPalette(CBitStream& stream, const CDibHeader& header, DWORD entries) {
  palette_.clear();
  if (entries > kMaxPaletteEntries) return false;
  const int entryBytes = header.PaletteEntryBytes();
  std::vector<BYTE> raw(static_cast<std::size_t>(entries) * static_cast<std::size_t>(entryBytes));
  if (!raw.empty()) ReadExactly(stream, raw.data(), static_cast<UINT>(raw.size()));
  ByteCursor in(raw);
  greyPalette_ = entries > 0 && header.bitCount_ <= 8;
  for (DWORD i = 0; i < entries; ++i) {
    BYTE b = 0, g = 0, r = 0, reserved = 0;
    in.u8(b);
    in.u8(g);
    in.u8(r);
    if (entryBytes == 4) in.u8(reserved);
    palette_.push_back({static_cast<DWORD>(r) << 24, static_cast<DWORD>(g) << 24, static_cast<DWORD>(b) << 24});
    greyPalette_ = greyPalette_ && r == g && g == b;
  }
  return true;
}

const CImageDibCodecProcessor::Colour& CImageDibCodecProcessor::PaletteColour(DWORD index) const {
  static const Colour black;
  return index < palette_.size() ? palette_[index] : black;
}

void CImageDibCodecProcessor::WritePaletteColour(CImageScan& scan, DWORD index) const {
  const Colour& c = PaletteColour(index);
  // Grey levels go in as luminance so that they are kept exactly.
  if (greyPalette_)
    scan.WriteLuminance(c.red);
  else
    scan.WriteRGB(c.red, c.green, c.blue);
}

void CImageDibCodecProcessor::ReadRow(CBitStream& stream, std::vector<BYTE>& row) {
  ReadExactly(stream, row.data(), static_cast<UINT>(row.size()));
}

int CImageDibCodecProcessor::DecodeFrom(CBitStream& stream) {
  const ULONGLONG start = stream.GetPosition();
  DWORD offBits = 0;
  if (!(GetOptions() & kNoFileHeader)) {
    BYTE raw[kFileHeaderSize] = {};
    const UINT got = stream.Read(raw, kFileHeaderSize);
    ByteCursor in(raw, got);
    WORD signature = 0;
    if (!in.u16le(signature) || signature != kSignature) return Refuse(statusNormal);
    if (got < kFileHeaderSize) ThrowEndOfFile();
    in.seek(10);
    in.u32le(offBits);
  }

  BYTE sizeBytes[4] = {};
  const UINT gotSize = stream.Read(sizeBytes, 4);
  ByteCursor sizeCursor(sizeBytes, gotSize);
  DWORD headerSize = 0;
  if (!sizeCursor.u32le(headerSize) || headerSize == 0) return Refuse(statusNormal);
  std::vector<BYTE> headerBytes(sizeBytes, sizeBytes + 4);
  const DWORD kept = std::min(headerSize, kLargestHeader);
  if (headerSize >= 4) {
    headerBytes.resize(kept >= 4 ? kept : 4);
    ReadExactly(stream, headerBytes.data() + 4, static_cast<UINT>(headerBytes.size() - 4));
  }
  CDibHeader header;
  if (!header.Parse(headerBytes, headerSize)) return Refuse(statusUnsupported);
  // The size is known from here on: the caller's limit goes first, so that no
  // part of a picture it would refuse is read.
  if (!WithinLargestPicture(header.width_, header.height_)) return Refuse(statusTooLarge);
  if (headerSize > kLargestHeader) SkipBytes(stream, headerSize - kLargestHeader);
  if (const DWORD maskBytes = header.TrailingMaskBytes()) {
    std::vector<BYTE> masks(maskBytes);
    ReadExactly(stream, masks.data(), maskBytes);
    header.ParseTrailingMasks(masks);
  }

  // Pixel format, before anything is allocated.
  int bits = header.bitCount_ == 15 ? 16 : header.bitCount_;
  DWORD compression = header.compression_;
  const bool os2Coding = header.kind_ == CDibHeader::os2 && compression >= CDibHeader::bitfields;
  const bool withMasks = compression == CDibHeader::bitfields || compression == CDibHeader::alphaBitfields;
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
      if (compression > CDibHeader::rle4 || os2Coding) return Refuse(statusUnsupported);
      // RLE8 codes 8-bit pixels and RLE4 4-bit ones; any other pairing is not a bitmap.
      if ((compression == CDibHeader::rle8 && bits != 8) || (compression == CDibHeader::rle4 && bits != 4))
        return Refuse(statusUnsupported);
      break;
    case 16:
    case 24:
    case 32:
      if ((compression != CDibHeader::rgb && !withMasks) || os2Coding) return Refuse(statusUnsupported);
      if (!withMasks) {
        header.masks_ = bits == 16 ? std::array<DWORD, 4>{0x7C00, 0x3E0, 0x1F, header.masks_[3]}
                                   : std::array<DWORD, 4>{0xFF0000, 0xFF00, 0xFF, header.masks_[3]};
        // Without bit fields the file has no alpha, whatever its header says.
        header.masks_[3] = 0;
      }
      // Mask bits beyond the pixel's own bits read nothing from the file.
      if (bits < 32)
        for (DWORD& mask : header.masks_) mask &= (1u << bits) - 1;
      compression = CDibHeader::bitfields;
      break;
    default: return Refuse(statusUnsupported);
  }
  const LONG width = header.width_, height = header.height_;
  if (width <= 0 || height <= 0 || !ImageSizeWithinLimits(width, height)) return Refuse(statusUnsupported);

  const DWORD entries = header.colorsUsed_ ? header.colorsUsed_ : bits <= 8 ? (1u << bits) : 0;
  if (!ReadPalette(stream, header, entries)) return Refuse(statusUnsupported);
  if (offBits != 0) stream.Seek(start + offBits);
  // Uncompressed rows must all be there before a picture of their size is
  // made: a tiny file cannot declare megapixels and cost their allocation.
  if (compression == CDibHeader::rgb || compression == CDibHeader::bitfields) {
    const ULONGLONG length = stream.GetFile()->GetLength(), position = stream.GetPosition();
    if (length < position || length - position < RowBytes(width, bits) * static_cast<ULONGLONG>(height)) ThrowEndOfFile();
  }

  auto* target = GetOutputAs<CImageBuffer>(0);
  std::unique_ptr<CImageBuffer> created;
  if (!target) {
    if (greyPalette_)
      created = std::make_unique<CImageLuminanceBuffer>();
    else
      created = std::make_unique<CImageRgbBuffer>();
    target = created.get();
  }
  if (!target->Create(width, height, 1)) return Refuse(statusUnsupported);
  LONG xres = header.xPelsPerMeter_, yres = header.yPelsPerMeter_;
  if (xres <= 0) xres = yres;
  if (yres <= 0) yres = xres;
  if (xres <= 0 || yres <= 0) xres = yres = kFallbackResolution;
  target->SetPhysicalSize(width * 1000.0 / xres, height * 1000.0 / yres);

  header.bitCount_ = bits;
  header.compression_ = compression;
  dib::Planes planes;
  // The whole-plane paths write every sample, so they take the planes
  // unfilled; a scan would allocate them zero-filled first.
  if (DirectPlanes(*target, compression == CDibHeader::bitfields && header.masks_[3] != 0, planes)) {
    if (compression == CDibHeader::rgb || compression == CDibHeader::bitfields)
      DecodeRows(stream, header, planes);
    else
      DecodeRunLengthDirect(stream, header, planes);
  } else {
    auto scan = target->CreateScan();
    if (!scan) return Refuse(statusUnsupported);
    if (compression == CDibHeader::rgb)
      DecodePaletted(stream, header, *scan);
    else if (compression == CDibHeader::bitfields)
      DecodeBitfields(stream, header, *target, *scan);
    else
      DecodeRunLength(stream, header, *target, *scan);
  }
  palette_.clear();
  if (created) AddOutput(created.release(), true);
  return resultDone;
}

namespace {

bool IsWholePlane(const CImageChannel* c) { return c && c->IsWholeBytePlane(); }

}  // namespace

bool CImageDibCodecProcessor::DirectPlanes(CImageBuffer& buffer, bool withOverlay, dib::Planes& planes) const {
  if (!imaging::FastPathsEnabled()) return false;
  const CRuntimeClass* own = greyPalette_ ? RUNTIME_CLASS(CImageLuminanceBuffer) : RUNTIME_CLASS(CImageRgbBuffer);
  if (buffer.GetRuntimeClass() != own) return false;
  static constexpr int kGrey[] = {3}, kRgb[] = {6, 7, 8};
  const std::span<const int> slots = greyPalette_ ? std::span<const int>(kGrey) : std::span<const int>(kRgb);
  CImageChannel* overlay = withOverlay ? buffer.GetChannel(CImageBuffer::kOverlaySlot) : nullptr;
  // Checked before any plane is taken, so that a refusal leaves the buffer as it was.
  if (!std::all_of(slots.begin(), slots.end(), [&](int slot) { return IsWholePlane(buffer.GetChannel(slot)); }) ||
      (overlay && !IsWholePlane(overlay)))
    return false;
  planes = {};
  planes.width = static_cast<std::size_t>(buffer.GetWidth());
  for (int slot : slots) planes.colour[static_cast<std::size_t>(planes.count++)] = buffer.GetChannel(slot)->PlaneForOverwrite();
  if (overlay) planes.overlay = overlay->PlaneForOverwrite();
  return true;
}

dib::PaletteBytes CImageDibCodecProcessor::PaletteTable(int planes) const {
  dib::PaletteBytes table{};
  for (DWORD i = 0; i < table.size(); ++i) {
    const Colour& c = PaletteColour(i);
    table[i] = {static_cast<BYTE>(c.red >> 24), static_cast<BYTE>(planes == 1 ? 0 : c.green >> 24),
                static_cast<BYTE>(planes == 1 ? 0 : c.blue >> 24)};
  }
  return table;
}

void CImageDibCodecProcessor::DecodeRows(CBitStream& stream, const CDibHeader& header, const dib::Planes& planes) {
  const LONG width = header.width_, height = header.height_;
  const int bits = header.bitCount_;
  const auto rowBytes = static_cast<std::size_t>(RowBytes(width, bits));
  std::optional<dib::PalettedRows> paletted;
  if (bits <= 8) paletted.emplace(bits, PaletteTable(planes.count), planes);
  std::array<dib::FieldLevels, 4> fields;
  if (bits > 8)
    for (std::size_t i = 0; i < 4; ++i) fields[i] = dib::FieldLevels(header.masks_[i]);
  // The stream hands out each row where it lies when it can, and moves on
  // past it as reading it would.
  imaging::FreshVector<BYTE> copy;
  LONG r = 0;
  try {
    for (; r < height; ++r) {
      StatusForRow(r, height);
      const std::span<const BYTE> pixels = stream.ReadInPlace(static_cast<UINT>(rowBytes), copy);
      if (pixels.size() != rowBytes) ThrowEndOfFile();
      const auto y = static_cast<std::size_t>(header.topDown_ ? r : height - 1 - r);
      if (bits <= 8)
        paletted->Store(pixels.data(), y);
      else
        dib::StoreBitfieldRow(pixels.data(), (bits + 7) / 8, fields, planes, y);
    }
  } catch (...) {
    // The rows never read hold what a fresh buffer holds.
    for (; r < height; ++r) {
      const auto y = static_cast<std::size_t>(header.topDown_ ? r : height - 1 - r);
      for (int p = 0; p < planes.count; ++p) std::fill_n(planes.at(p, 0, y), planes.width, BYTE{0});
      if (planes.overlay) std::fill_n(planes.overlay + y * planes.width, planes.width, BYTE{0});
    }
    throw;
  }
}

void CImageDibCodecProcessor::DecodePaletted(CBitStream& stream, const CDibHeader& header, CImageScan& scan) {
  const LONG width = header.width_, height = header.height_;
  std::vector<BYTE> row(static_cast<std::size_t>(RowBytes(width, header.bitCount_)));
  for (LONG r = 0; r < height; ++r) {
    StatusForRow(r, height);
    ReadRow(stream, row);
    RowBits pixels(row);
    scan.MoveTo(0, header.topDown_ ? r : height - 1 - r);
    for (LONG x = 0; x < width; ++x) {
      WritePaletteColour(scan, pixels.Next(header.bitCount_));
      scan.NextX();
    }
  }
}

void CImageDibCodecProcessor::DecodeBitfields(CBitStream& stream, const CDibHeader& header, CImageBuffer& buffer,
                                              CImageScan& scan) {
  const LONG width = header.width_, height = header.height_;
  const int bytesPerPixel = (header.bitCount_ + 7) / 8;
  std::array<BitField, 4> fields;
  for (std::size_t i = 0; i < 4; ++i) fields[i] = BitField(header.masks_[i]);
  auto overlay = header.masks_[3] ? buffer.CreateChannelScan(CImageBuffer::kOverlaySlot) : nullptr;
  std::vector<BYTE> row(static_cast<std::size_t>(RowBytes(width, header.bitCount_)));
  for (LONG r = 0; r < height; ++r) {
    StatusForRow(r, height);
    ReadRow(stream, row);
    const LONG y = header.topDown_ ? r : height - 1 - r;
    scan.MoveTo(0, y);
    if (overlay) overlay->MoveTo(0, y);
    ByteCursor in(row);
    for (LONG x = 0; x < width; ++x) {
      DWORD value = 0;
      for (int i = 0; i < bytesPerPixel; ++i) {
        BYTE b = 0;
        in.u8(b);
        value |= static_cast<DWORD>(b) << (8 * i);
      }
      scan.WriteRGB(fields[0].Sample(value), fields[1].Sample(value), fields[2].Sample(value));
      scan.NextX();
      if (overlay) {
        // The overlay plane holds transparency: an opaque pixel (full alpha) is 0.
        overlay->Set(0xFFFFFFFFu - fields[3].Sample(value));
        overlay->NextX();
      }
    }
  }
}

void CImageDibCodecProcessor::DecodeRunLength(CBitStream& stream, const CDibHeader& header, CImageBuffer& buffer,
                                              CImageScan& scan) {
  const LONG width = header.width_, height = header.height_;
  const int bits = header.bitCount_;
  // Pixels the data skips or never reaches keep palette entry 0.
  scan.MoveTo(0, 0);
  WritePaletteColour(scan, 0);
  FillLikeFirstPixel(buffer);
  LONG fileRow = 0, x = 0;
  LONG scanX = -1, scanY = -1;  // where the scan stands, to move it only on jumps
  const auto put = [&](DWORD index) {
    if (x >= 0 && x < width) {
      const LONG y = header.topDown_ ? fileRow : height - 1 - fileRow;
      if (scanX != x || scanY != y) scan.MoveTo(x, y);
      WritePaletteColour(scan, index);
      scan.NextX();
      scanX = x + 1;
      scanY = y;
    }
    ++x;
  };
  const auto readPair = [&](BYTE& a, BYTE& b, bool endAllowed) { return ReadPair(stream, a, b, endAllowed); };
  BYTE count = 0, value = 0;
  // Data that ends without its end-of-bitmap marker ends the picture; so does
  // leaving it at the bottom, since nothing later can land inside.
  while (fileRow < height && readPair(count, value, true)) {
    if (fileRow % 16 == 0 && x == 0) StatusForRow(fileRow, height);
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value <= 2) {
      if (!ApplyRunLengthEscape(stream, value, fileRow, x)) break;
    } else {
      const auto bytes = static_cast<UINT>((value * bits + 7) / 8);
      std::vector<BYTE> absolute(bytes + (bytes & 1));
      ReadExactly(stream, absolute.data(), static_cast<UINT>(absolute.size()));
      RowBits pixels(absolute);
      for (int i = 0; i < value; ++i) put(pixels.Next(bits));
    }
  }
}

void CImageDibCodecProcessor::DecodeRunLengthDirect(CBitStream& stream, const CDibHeader& header,
                                                     const dib::Planes& planes) {
  const LONG width = header.width_, height = header.height_;
  const int bits = header.bitCount_;
  const dib::PaletteBytes palette = PaletteTable(planes.count);
  // Pixels the data skips or never reaches keep palette entry 0.
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) dib::FillRun(palette, 0, planes, 0, planes.width, y);
  LONG fileRow = 0;
  LONGLONG x = 0;  // wide: runs past the row's end only move it further
  const auto rowY = [&] { return static_cast<std::size_t>(header.topDown_ ? fileRow : height - 1 - fileRow); };
  // The part of [x, x + count) inside the row.
  const auto visible = [&](LONGLONG count) {
    const LONGLONG from = std::min<LONGLONG>(x, width), to = std::min<LONGLONG>(x + count, width);
    return std::pair<LONGLONG, LONGLONG>(from, std::max(from, to));
  };
  const auto readPair = [&](BYTE& a, BYTE& b, bool endAllowed) { return ReadPair(stream, a, b, endAllowed); };
  std::array<BYTE, 256> absolute{};
  BYTE count = 0, value = 0;
  while (fileRow < height && readPair(count, value, true)) {
    if (fileRow % 16 == 0 && x == 0) StatusForRow(fileRow, height);
    if (count > 0) {
      const auto [from, to] = visible(count);
      if (bits == 8) {
        dib::FillRun(palette, value, planes, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), rowY());
      } else {
        const std::size_t y = rowY();
        for (LONGLONG p = from; p < to; ++p) {
          const BYTE index = (p - x) % 2 == 0 ? static_cast<BYTE>(value >> 4) : static_cast<BYTE>(value & 0x0F);
          for (int c = 0; c < planes.count; ++c) *planes.at(c, static_cast<std::size_t>(p), y) = palette[index][c];
        }
      }
      x += count;
      continue;
    }
    if (value <= 2) {
      if (!ApplyRunLengthEscape(stream, value, fileRow, x)) break;
    } else {
      const auto bytes = static_cast<UINT>((value * bits + 7) / 8);
      ReadExactly(stream, absolute.data(), bytes + (bytes & 1));
      const auto [from, to] = visible(value);
      const std::size_t y = rowY();
      for (LONGLONG p = from; p < to; ++p) {
        const auto i = static_cast<std::size_t>(p - x);
        const BYTE index = bits == 8 ? absolute[i] : static_cast<BYTE>(i % 2 == 0 ? absolute[i / 2] >> 4 : absolute[i / 2] & 0x0F);
        for (int c = 0; c < planes.count; ++c) *planes.at(c, static_cast<std::size_t>(p), y) = palette[index][c];
      }
      x += value;
    }
  }
}

int CImageDibCodecProcessor::Encode() {
  const auto* buffer = GetInputAs<CImageBuffer>(0);
  if (!buffer || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0) return Refuse(statusUnsupported);
  CBitStream stream(GetFile(), kStreamBuffer);
  int result = resultFailed;
  try {
    result = EncodeTo(stream, *buffer);
  } catch (...) {
    stream.ResetState();
    stream.Detach();
    throw;
  }
  stream.Detach();
  return result;
}

int CImageDibCodecProcessor::EncodeTo(CBitStream& stream, const CImageBuffer& buffer) {
  const auto* mode = dynamic_cast<const CImageDibCodecMode*>(GetSelectedMode());
  const int bits = mode ? mode->m_bitsPerPixel : 24;
  auto scan = buffer.CreateScan();
  if (!scan) return Refuse(statusUnsupported);

  std::unique_ptr<CColorPalette> palette;
  if (mode && mode->m_palette) {
    if (mode->m_grey) {
      std::vector<PaletteEntry> ramp;
      for (int i = 0; i < (1 << bits); ++i) {
        const auto level = static_cast<BYTE>(i << (8 - bits));
        ramp.push_back({level, level, level, 0});
      }
      palette = std::make_unique<CColorPalette>(std::move(ramp));
    } else {
      CImageGetOctreePaletteProcessor octree;
      octree.SetMaxColors(1 << bits);
      octree.AddInput(const_cast<CImageBuffer*>(&buffer));
      octree.Process();
      palette = octree.TakePalette();
    }
  }
  const auto n = static_cast<DWORD>(palette ? palette->GetEntryCount() : 0);
  const LONG width = buffer.GetWidth(), height = buffer.GetHeight();
  const ULONGLONG rowBytes = RowBytes(width, bits);
  const auto imageSize = static_cast<DWORD>(rowBytes * static_cast<ULONGLONG>(height));
  LONG xres = 0, yres = 0;
  buffer.GetPixelsPerMeter(xres, yres);

  ByteWriter head;
  if (!(GetOptions() & kNoFileHeader)) {
    head.u16le(kSignature).u32le(kFileHeaderSize + kInfoHeaderSize + 4 * n + imageSize).u16le(0).u16le(0);
    head.u32le(kFileHeaderSize + kInfoHeaderSize + 4 * n);
  }
  if (!(GetOptions() & kNoInfoHeader)) {
    head.u32le(kInfoHeaderSize).u32le(static_cast<DWORD>(width)).u32le(static_cast<DWORD>(height)).u16le(1);
    head.u16le(static_cast<WORD>(bits)).u32le(CDibHeader::rgb).u32le(imageSize);
    head.u32le(static_cast<DWORD>(xres)).u32le(static_cast<DWORD>(yres)).u32le(n).u32le(n);
    if (palette)
      for (const PaletteEntry& e : palette->Entries()) head.u8(e.blue).u8(e.green).u8(e.red).u8(0);
  }
  if (auto* memory = dynamic_cast<CMemFile*>(stream.GetFile()))
    memory->Reserve(static_cast<std::size_t>(memory->GetPosition() + head.size() + imageSize));
  stream.Write(head.data().data(), static_cast<UINT>(head.size()));

  std::vector<BYTE> row(static_cast<std::size_t>(rowBytes));
  const bool indexed = palette && bits <= 8;
  const std::array<const BYTE*, 3> planes =
      (bits == 24 && !palette) || indexed ? imaging::RgbBytePlanes(buffer) : std::array<const BYTE*, 3>{};
  if (planes[0]) {
    std::optional<dib::NearestColour> nearest;
    if (indexed) nearest.emplace(palette->Entries());
    for (LONG y = height - 1; y >= 0; --y) {
      StatusForRow(height - 1 - y, height);
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      if (nearest)
        dib::LoadIndexRow(planes[0] + at, planes[1] + at, planes[2] + at, static_cast<std::size_t>(width), bits, *nearest,
                          row.data());
      else
        dib::LoadRgbRow24(planes[0] + at, planes[1] + at, planes[2] + at, static_cast<std::size_t>(width), row.data());
      stream.Write(row.data(), static_cast<UINT>(row.size()));  // the padding after the pixels stays 0
    }
    return resultDone;
  }
  for (LONG y = height - 1; y >= 0; --y) {
    StatusForRow(height - 1 - y, height);
    std::fill(row.begin(), row.end(), 0);
    scan->MoveTo(0, y);
    std::size_t bit = 0;
    for (LONG x = 0; x < width; ++x) {
      DWORD r, g, b;
      scan->ReadRGB(r, g, b);
      const DWORD colour = (b >> 24) << 16 | (g >> 24) << 8 | (r >> 24);
      const DWORD value = palette ? palette->GetNearestPaletteIndex(colour) : colour;
      for (int i = bits - 1; i >= 0; --i, ++bit)
        if ((value >> i) & 1) row[bit >> 3] = static_cast<BYTE>(row[bit >> 3] | (0x80 >> (bit & 7)));
    }
    stream.Write(row.data(), static_cast<UINT>(row.size()));
  }
  return resultDone;
}
