#include "imaging/codecs/ImageDibCodecProcessor.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/codecs/DibHeader.h"
#include "imaging/codecs/DibNearestColour.h"
#include "imaging/codecs/DibPlaneSink.h"
#include "imaging/codecs/DibRowReader.h"
#include "imaging/codecs/DibRunLengthReader.h"
#include "imaging/codecs/DibScanSink.h"
#include "imaging/codecs/ImageDibCodecMode.h"
#include "imaging/core/BufferBytePlanes.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageGetOctreePaletteProcessor.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"

QRN_IMPLEMENT_DYNCREATE(CImageDibCodecProcessor, CImageCodecProcessor)

namespace {

constexpr UINT kStreamBuffer = 4096;

// The pixels after a header that Read accepted, into either sink.
template <class Sink>
void ReadPixels(CBitStream& stream, const CDibHeader& header, Sink& sink, const dib::RowProgress& progress) {
  if (header.compression_ == CDibHeader::rle8 || header.compression_ == CDibHeader::rle4)
    dib::ReadRunLength(stream, header, sink, progress);
  else
    dib::ReadRows(stream, header, sink, progress);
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

template <class Coding>
int CImageDibCodecProcessor::OverStream(Coding coding) {
  CBitStream stream(GetFile(), kStreamBuffer);
  int result = resultFailed;
  try {
    result = coding(stream);
  } catch (...) {
    // The file is left where the failure happened.
    stream.ResetState();
    stream.Detach();
    throw;
  }
  stream.Detach();
  return result;
}

int CImageDibCodecProcessor::Decode() {
  return OverStream([this](CBitStream& stream) { return DecodeFrom(stream); });
}

void CImageDibCodecProcessor::StatusForRow(LONG row, LONG height) {
  SetStatus(GetName(), static_cast<int>(static_cast<LONGLONG>(row) * 100 / height));
}

int CImageDibCodecProcessor::DecodeFrom(CBitStream& stream) {
  CDibHeader header;
  const int refusal = header.Read(stream, !(GetOptions() & kNoFileHeader), [this](LONG width, LONG height) {
    return WithinLargestPicture(width, height);
  });
  if (refusal != CDibHeader::kAccepted) return Refuse(refusal);

  const LONG width = header.width_, height = header.height_;
  auto* target = GetOutputAs<CImageBuffer>(0);
  std::unique_ptr<CImageBuffer> created;
  if (!target) {
    if (header.greyPalette_)
      created = std::make_unique<CImageLuminanceBuffer>();
    else
      created = std::make_unique<CImageRgbBuffer>();
    target = created.get();
  }
  if (!target->Create(width, height, 1)) return Refuse(statusUnsupported);
  const auto [xres, yres] = header.Resolution();
  target->SetPhysicalSize(width * 1000.0 / xres, height * 1000.0 / yres);

  const dib::RowProgress progress = [this, height](LONG row) { StatusForRow(row, height); };
  // The codec's own buffers take whole rows and runs into their planes,
  // unfilled; a scan would allocate the planes zero-filled first.
  if (dib::Planes planes; dib::OwnPlanes(*target, header, planes)) {
    dib::PlaneSink sink(header, planes);
    ReadPixels(stream, header, sink, progress);
  } else {
    auto scan = target->CreateScan();
    if (!scan) return Refuse(statusUnsupported);
    dib::ScanSink sink(header, *target, *scan);
    ReadPixels(stream, header, sink, progress);
  }
  if (created) AddOutput(created.release(), true);
  return resultDone;
}

int CImageDibCodecProcessor::Encode() {
  const auto* buffer = GetInputAs<CImageBuffer>(0);
  if (!buffer || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0) return Refuse(statusUnsupported);
  return OverStream([&](CBitStream& stream) { return EncodeTo(stream, *buffer); });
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
  const ULONGLONG rowBytes = CDibHeader::RowBytes(width, bits);
  const auto imageSize = static_cast<DWORD>(rowBytes * static_cast<ULONGLONG>(height));
  LONG xres = 0, yres = 0;
  buffer.GetPixelsPerMeter(xres, yres);

  ByteWriter head;
  if (!(GetOptions() & kNoFileHeader)) {
    head.u16le(CDibHeader::kSignature)
        .u32le(CDibHeader::kFileHeaderSize + CDibHeader::kInfoHeaderSize + 4 * n + imageSize)
        .u16le(0)
        .u16le(0);
    head.u32le(CDibHeader::kFileHeaderSize + CDibHeader::kInfoHeaderSize + 4 * n);
  }
  if (!(GetOptions() & kNoInfoHeader)) {
    head.u32le(CDibHeader::kInfoHeaderSize)
        .u32le(static_cast<DWORD>(width))
        .u32le(static_cast<DWORD>(height))
        .u16le(1);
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
        dib::LoadIndexRow(planes[0] + at, planes[1] + at, planes[2] + at, static_cast<std::size_t>(width),
                          bits, *nearest, row.data());
      else
        dib::LoadRgbRow24(planes[0] + at, planes[1] + at, planes[2] + at, static_cast<std::size_t>(width),
                          row.data());
      stream.Write(row.data(),
                   static_cast<UINT>(row.size()));  // the padding after the pixels stays 0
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
