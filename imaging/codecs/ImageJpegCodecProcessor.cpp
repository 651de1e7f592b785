#include "imaging/codecs/ImageJpegCodecProcessor.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "imaging/codecs/ImageJpegCodecMode.h"
#include "imaging/codecs/JpegDecoder.h"
#include "imaging/codecs/JpegEncoder.h"
#include "imaging/codecs/JpegStripStore.h"
#include "imaging/core/BitStream.h"
#include "imaging/core/FastPaths.h"
#include "imaging/core/FileException.h"
#include "imaging/core/ImageCcirBuffer.h"
#include "imaging/core/ImageChannel.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/ImageScan.h"

QRN_IMPLEMENT_DYNCREATE(CImageJpegCodecProcessor, CImageCodecProcessor)

namespace {

constexpr double kDefaultDensity = 2.83464566929133;  // 72 dots per inch, in pixels per millimetre
constexpr int kSlotY = 3, kSlotCb = 4, kSlotCr = 5;

// The rest of the file, after which the file stands at its end: in place
// where the stream can hand it out so, else copied into `copy`.
std::span<const std::uint8_t> ReadRest(CFile& file, imaging::FreshVector<std::uint8_t>& copy) {
  const ULONGLONG length = file.GetLength(), position = file.GetPosition();
  const auto count =
      static_cast<UINT>(length > position ? std::min<ULONGLONG>(length - position, 0x7FFFFFFF) : 0);
  // Unbuffered: every byte goes straight to the decoder, none is read ahead.
  CBitStream stream(&file, 0);
  const std::span<const std::uint8_t> rest = stream.ReadInPlace(count, copy);
  stream.Detach();
  return rest;
}

// The byte plane of a channel that is one unsubsampled tile of 1-byte
// samples, as the codec's own output buffers are; none otherwise.
BYTE* DirectPlane(CImageChannel* channel) {
  return channel && channel->IsWholeBytePlane() ? channel->PlaneForOverwrite() : nullptr;
}

// Whole 1-byte planes of a buffer for the encoder: Y (Cb, Cr) of the
// codec's own kinds as they are, or the red, green and blue planes of an
// RGB buffer to convert; none for any other buffer.
struct ReadPlanes {
  enum Kind { None, Own, Rgb } kind = None;
  std::array<const std::uint8_t*, 3> planes{};
};

const std::uint8_t* ReadablePlane(CImageChannel* channel) {
  if (!channel || !channel->IsWholeBytePlane()) return nullptr;
  BYTE* block = nullptr;
  ULONGLONG offset = 0;
  channel->GetTile(0, block, offset, -1);
  return block ? block + offset : nullptr;
}

ReadPlanes BulkPlanes(const CImageBuffer& buffer, bool grey) {
  ReadPlanes out;
  if (!imaging::FastPathsEnabled()) return out;
  const CRuntimeClass* kind = buffer.GetRuntimeClass();
  std::array<int, 3> slots{};
  int count = 3;
  if (kind == RUNTIME_CLASS(CImageCcirBuffer) && !grey) {
    slots = {kSlotY, kSlotCb, kSlotCr};
    out.kind = ReadPlanes::Own;
  } else if (kind == RUNTIME_CLASS(CImageLuminanceBuffer) && grey) {
    slots = {kSlotY, 0, 0};
    count = 1;
    out.kind = ReadPlanes::Own;
  } else if (kind == RUNTIME_CLASS(CImageRgbBuffer) && !grey) {
    slots = {6, 7, 8};
    out.kind = ReadPlanes::Rgb;
  } else {
    return {};
  }
  for (int i = 0; i < count; ++i)
    if (!(out.planes[i] = ReadablePlane(buffer.GetChannel(slots[i])))) return {};
  return out;
}

std::uint8_t TopByteRounded(DWORD v) {
  return static_cast<std::uint8_t>(std::min<ULONGLONG>(255, (static_cast<ULONGLONG>(v) + 0x800000) >> 24));
}

// The share of storing `row` of `height` rows, after decoding.
int StoredPercent(int row, int height) {
  return jpeg::kDecodedPercent +
         static_cast<int>(static_cast<LONGLONG>(100 - jpeg::kDecodedPercent) * row / std::max(height, 1));
}

}  // namespace

// Writes the decoded planes into the buffer, chroma repeated over the pixels
// it covers; false when cancelled on the way.
bool CImageJpegCodecProcessor::StorePicture(const jpeg::JpegDecoder& decoder, CImageBuffer& buffer) {
  const int width = decoder.width(), height = decoder.height();
  const auto& planes = decoder.planes();
  const int count = decoder.colour() ? 3 : 1;
  const auto sampleAt = [&](int i, int x, int y) {
    const jpeg::DecodedPlane& p = planes[i];
    return p.samples[static_cast<std::size_t>(y / p.verticalSubsampling) * p.stride +
                     x / p.horizontalSubsampling];
  };
  const int slots[3] = {kSlotY, kSlotCb, kSlotCr};
  BYTE* direct[3] = {};
  const CRuntimeClass* model =
      count == 3 ? RUNTIME_CLASS(CImageCcirBuffer) : RUNTIME_CLASS(CImageLuminanceBuffer);
  bool allDirect = buffer.IsKindOf(model) && imaging::FastPathsEnabled();
  for (int i = 0; i < count && allDirect; ++i)
    allDirect = (direct[i] = DirectPlane(buffer.GetChannel(slots[i]))) != nullptr;
  if (allDirect) {
    for (int y = 0; y < height; ++y) {
      if (!Proceed(StoredPercent(y, height))) {
        // The rows not stored read as a fresh buffer's.
        for (int i = 0; i < count; ++i)
          std::fill(direct[i] + static_cast<std::size_t>(y) * width,
                    direct[i] + static_cast<std::size_t>(height) * width, 0);
        return false;
      }
      for (int i = 0; i < count; ++i) {
        const jpeg::DecodedPlane& p = planes[i];
        BYTE* out = direct[i] + static_cast<std::size_t>(y) * width;
        const std::uint8_t* in = p.samples + static_cast<std::size_t>(y / p.verticalSubsampling) * p.stride;
        decoder.kernels().widenRow(in, out, width, p.horizontalSubsampling);
      }
    }
    return Proceed(100);
  }
  std::unique_ptr<CImageScan> scan = buffer.CreateScan();
  if (!scan) return true;
  for (int y = 0; y < height; ++y) {
    if (!Proceed(StoredPercent(y, height))) return false;
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      const DWORD luminance = static_cast<DWORD>(sampleAt(0, x, y)) << 24;
      if (count == 1)
        scan->WriteLuminance(luminance);
      else
        scan->WriteCCIR(luminance, static_cast<DWORD>(sampleAt(1, x, y)) << 24,
                        static_cast<DWORD>(sampleAt(2, x, y)) << 24);
      scan->NextX();
    }
  }
  return Proceed(100);
}

CImageJpegCodecProcessor::CImageJpegCodecProcessor() {
  AddMode(std::make_unique<CImageJpegCodecMode>(u"High quality", modeHigh, 16));
  AddMode(std::make_unique<CImageJpegCodecMode>(u"Medium quality", modeMedium, 256));
  AddMode(std::make_unique<CImageJpegCodecMode>(u"Low quality", modeLow, 320));
}

CImageJpegCodecProcessor::~CImageJpegCodecProcessor() = default;

int CImageJpegCodecProcessor::Fail(int status, int cause, std::string text) {
  SetStatusCode(status);
  SetCause(cause);
  errorText_ = std::move(text);
  return resultFailed;
}

bool CImageJpegCodecProcessor::Proceed(int percent) {
  SetStatus(GetName(), percent);
  return !IsCancelled();
}

int CImageJpegCodecProcessor::Decode() {
  errorText_.clear();
  imaging::FreshVector<std::uint8_t> copy;
  const std::span<const std::uint8_t> data = ReadRest(*GetFile(), copy);
  const bool requireStartOfImage = (GetOptions() & optionNoStartOfImage) == 0;
  auto* buffer = GetOutputAs<CImageBuffer>(0);
  jpeg::JpegDecoder decoder;
  decoder.setLargestPicture(GetLargestWidth(), GetLargestHeight());

  // A buffer of our own takes the decoded rows as they come; a caller's
  // buffer is written only once the whole picture is decoded.
  std::unique_ptr<CImageBuffer> created;
  int shown = -1;  // the highest percentage a strip decode showed
  jpeg::DecodeStatus status = jpeg::DecodeStatus::NeedsPlanes;
  if (!buffer && imaging::FastPathsEnabled()) {
    jpeg::JpegStripStore store(decoder);
    status = decoder.decodeStrips(
        data, requireStartOfImage,
        [&](int percent) {
          shown = std::max(shown, percent);
          return Proceed(percent);
        },
        [&](const std::array<jpeg::DecodedPlane, 3>& strip, int top, int bottom) {
          return store.store(strip, top, bottom);
        });
    if (status == jpeg::DecodeStatus::Ok) created = store.take();
  }
  const bool stored = static_cast<bool>(created);
  if (status == jpeg::DecodeStatus::NeedsPlanes)
    status = decoder.decode(data, requireStartOfImage, [&](int percent) {
      // After a strip decode gave up, the shown percentages keep rising.
      return percent <= shown ? !IsCancelled() : Proceed(percent);
    });
  switch (status) {
    case jpeg::DecodeStatus::Ok:
      break;
    case jpeg::DecodeStatus::NotJpeg:
      return Fail(statusNormal, 0, decoder.error());
    case jpeg::DecodeStatus::Invalid:
    case jpeg::DecodeStatus::NeedsPlanes:
      return Fail(statusUnsupported, 0, decoder.error());
    case jpeg::DecodeStatus::Truncated:
      return Fail(statusFileError, CFileException::endOfFile, decoder.error());
    case jpeg::DecodeStatus::BadCode:
      return Fail(statusFileError, CFileException::genericException, decoder.error());
    case jpeg::DecodeStatus::TooLarge:
      return Fail(statusTooLarge, 0, decoder.error());
    case jpeg::DecodeStatus::Cancelled:
      return resultCancelled;
  }

  if (stored) {
    buffer = created.get();
  } else {
    if (!buffer) {
      if (decoder.colour())
        created = std::make_unique<CImageCcirBuffer>();
      else
        created = std::make_unique<CImageLuminanceBuffer>();
      buffer = created.get();
    }
    if (!buffer->Create(decoder.width(), decoder.height(), 1))
      return Fail(statusUnsupported, 0, "the picture's buffer cannot be made");
  }

  double x = decoder.state().horizontalDensity, y = decoder.state().verticalDensity;
  if (x == 0) x = y;
  if (y == 0) y = x;
  if (x <= 0 || y <= 0) x = y = kDefaultDensity;
  buffer->SetPhysicalSize(decoder.width() / x, decoder.height() / y);
  if (stored) {
    // The rows are in already; the window still sees the storing stage.
    for (int row = 0; row < decoder.height(); ++row)
      if (!Proceed(StoredPercent(row, decoder.height()))) return resultCancelled;
    if (!Proceed(100)) return resultCancelled;
  } else if (!StorePicture(decoder, *buffer)) {
    return resultCancelled;
  }
  if (created) AddOutput(created.release(), true);
  return resultDone;
}

int CImageJpegCodecProcessor::Encode() {
  errorText_.clear();
  auto* buffer = GetInputAs<CImageBuffer>(0);
  if (!buffer || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0)
    return Fail(statusUnsupported, 0, "no picture to encode");
  std::unique_ptr<CImageScan> scan = buffer->CreateScan();
  if (!scan) return Fail(statusUnsupported, 0, "the buffer has no colour model");

  const int width = buffer->GetWidth(), height = buffer->GetHeight();
  const bool grey = buffer->IsGrey();
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  // The planes the encoder reads: a buffer's own channel memory when it is
  // of the codec's kinds or RGB (converted by the encoder a row at a time),
  // rows gathered here otherwise.
  imaging::FreshVector<std::uint8_t> y, cb, cr;
  std::array<const std::uint8_t*, 3> planes{};
  const ReadPlanes bulk = BulkPlanes(*buffer, grey);
  if (bulk.kind != ReadPlanes::None) {
    planes = bulk.planes;
    for (int row = 0; row < height; ++row)
      if (!Proceed(jpeg::kPlanesPercent * row / height)) return resultCancelled;
  } else {
    y.resize(pixels);
    cb.resize(grey ? 0 : pixels);
    cr.resize(grey ? 0 : pixels);
    planes = {y.data(), cb.data(), cr.data()};
    for (int row = 0; row < height; ++row) {
      if (!Proceed(jpeg::kPlanesPercent * row / height)) return resultCancelled;
      const std::size_t at = static_cast<std::size_t>(row) * width;
      scan->MoveTo(0, row);
      for (int col = 0; col < width; ++col) {
        DWORD vy = 0, vcb = 0, vcr = 0;
        scan->ReadCCIR(vy, vcb, vcr);
        const std::size_t i = at + col;
        y[i] = TopByteRounded(vy);
        if (!grey) {
          cb[i] = TopByteRounded(vcb);
          cr[i] = TopByteRounded(vcr);
        }
      }
    }
  }
  const auto* mode = dynamic_cast<const CImageJpegCodecMode*>(GetSelectedMode());
  jpeg::JpegEncoder encoder(mode ? mode->m_factor : 256);
  const std::vector<std::uint8_t> file =
      encoder.encode({width, height, grey, planes[0], planes[1], planes[2], static_cast<std::size_t>(width),
                      bulk.kind == ReadPlanes::Rgb},
                     [this](int percent) { return Proceed(percent); });
  if (encoder.cancelled()) return resultCancelled;
  if (file.empty()) return Fail(statusUnsupported, 0, "the picture is too large for the encoder");
  GetFile()->Write(file.data(), static_cast<UINT>(file.size()));
  GetFile()->Flush();
  return resultDone;
}
