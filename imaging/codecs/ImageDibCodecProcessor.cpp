#include "imaging/codecs/ImageDibCodecProcessor.h"

#include <memory>

#include "imaging/codecs/DibEncoder.h"
#include "imaging/codecs/DibHeader.h"
#include "imaging/codecs/DibPlaneSink.h"
#include "imaging/codecs/DibRowReader.h"
#include "imaging/codecs/DibRunLengthReader.h"
#include "imaging/codecs/DibScanSink.h"
#include "imaging/codecs/ImageDibCodecMode.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"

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
  const auto* mode = dynamic_cast<const CImageDibCodecMode*>(GetSelectedMode());
  dib::EncodeForm form;
  if (mode) {
    form.bits = mode->m_bitsPerPixel;
    form.palette = mode->m_palette;
    form.grey = mode->m_grey;
  }
  form.fileHeader = !(GetOptions() & kNoFileHeader);
  form.infoHeader = !(GetOptions() & kNoInfoHeader);
  const LONG height = buffer->GetHeight();
  return OverStream([&](CBitStream& stream) {
    const bool written =
        dib::EncodeBitmap(stream, *buffer, form, [this, height](LONG row) { StatusForRow(row, height); });
    return written ? resultDone : Refuse(statusUnsupported);
  });
}
