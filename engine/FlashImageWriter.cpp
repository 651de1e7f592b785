#include "engine/FlashImageWriter.h"

#include "engine/FlashImageRecordWriter.h"
#include "platform/Crc32.h"
#include "platform/StreamIo.h"

using namespace flash_image;

namespace flash_image_writer {
namespace {

// The image after its header, in file order: the fixed firmware, the tables,
// then each kept payload and each picture.
struct Layout {
  ByteWriter tables;
  std::vector<std::span<const std::uint8_t>> pieces;
  HeaderFields header;
};

void layOut(const EngineState& state, Layout& layout) {
  const FlashImage& image = state.image();
  const std::uint64_t tablesStart = kHeaderSize + image.header().fixedSize;
  std::uint64_t variablesStart = tablesStart;
  for (const FlashModule& m : image.modules())
    variablesStart +=
        moduleRecordSize(m.required.size(), m.shortDescription.size(), m.longDescription.size());
  std::uint64_t next = variablesStart;
  for (std::size_t i = 0; i < image.variables().size(); ++i)
    next += variableRecordSize(image.variables()[i].name.size(), state.variable(i).size());

  std::vector<std::span<const std::uint8_t>> data;
  for (std::size_t i = 0; i < state.moduleCount(); ++i) {
    const FlashModule& m = image.modules()[i];
    const ModuleState& s = state.module(i);
    const bool payloadKept = s.selected && !m.has(kModPayloadLeftOut);
    ModuleFields f;
    static_cast<ModuleNumbers&>(f) = m;
    f.flags = (m.flags & ~(kModSelected | kModPayloadLeftOut)) | (s.selected ? kModSelected : 0) |
              (payloadKept ? 0 : kModPayloadLeftOut);
    f.payloadOffset = f.userOffset = f.userSize = 0;
    if (payloadKept) {
      f.payloadOffset = static_cast<std::uint32_t>(next);
      data.push_back(image.payload(m));
      next += m.payloadSize;
    }
    if (s.userData) {
      f.userOffset = static_cast<std::uint32_t>(next);
      f.userSize = static_cast<std::uint32_t>(s.userData->size());
      data.push_back(*s.userData);
      next += s.userData->size();
    }
    f.badgeX = s.badgeX;
    f.badgeY = s.badgeY;
    f.badgeShown = s.badgeShown;
    std::vector<GUID> required;
    for (std::size_t r : m.required) required.push_back(image.modules()[r].handle);
    f.required = required;
    f.shortDescription = m.shortDescription;
    f.longDescription = m.longDescription;
    appendModuleRecord(layout.tables, f);
  }
  for (std::size_t i = 0; i < image.variables().size(); ++i) {
    const FlashVariable& v = image.variables()[i];
    appendVariableRecord(layout.tables, v.vendor, v.name, v.maxSize, state.variable(i));
  }
  layout.pieces.push_back(image.fixedFirmware());
  layout.pieces.push_back(layout.tables.data());
  layout.pieces.insert(layout.pieces.end(), data.begin(), data.end());

  HeaderFields& out = layout.header;
  static_cast<Header&>(out) = image.header();
  out.crc = 0;
  out.moduleCount = static_cast<std::uint32_t>(image.modules().size());
  out.moduleTable = image.modules().empty() ? 0 : static_cast<std::uint32_t>(tablesStart);
  out.variableCount = static_cast<std::uint32_t>(image.variables().size());
  out.variableTable = image.variables().empty() ? 0 : static_cast<std::uint32_t>(variablesStart);
  out.totalSize = next > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(next);
  out.identity = image.bytes().subspan(kOffIdentity, kIdentitySize);
  out.lastPart = image.lastPart();
  out.nextPart = image.nextPart();
}

}  // namespace

HRESULT write(const EngineState& state, IStream* stream) {
  if (!stream) return E_POINTER;
  Layout layout;
  layOut(state, layout);
  // A selection of pictures that no 32-bit image can hold.
  if (layout.header.totalSize == 0) return E_FAIL;
  for (const auto& piece : layout.pieces) layout.header.crc = crc32(piece, layout.header.crc);
  ByteWriter head;
  appendHeader(head, layout.header);
  // The image's last byte first: a growing stream takes its whole size at
  // once instead of copying itself as it doubles.
  LARGE_INTEGER here{};
  ULARGE_INTEGER start{};
  if (const HRESULT hr = stream->Seek(here, STREAM_SEEK_CUR, &start); FAILED(hr)) return hr;
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(start.QuadPart + layout.header.totalSize - 1);
  // (overwritten in order below)
  const std::uint8_t last = 0;
  if (const HRESULT hr = stream->Seek(to, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
  if (const HRESULT hr = writeAll(stream, &last, 1); FAILED(hr)) return hr;
  to.QuadPart = static_cast<LONGLONG>(start.QuadPart);
  if (const HRESULT hr = stream->Seek(to, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
  if (const HRESULT hr = writeAll(stream, head.data()); FAILED(hr)) return hr;
  for (const auto& piece : layout.pieces)
    if (const HRESULT hr = writeAll(stream, piece.data(), static_cast<ULONG>(piece.size())); FAILED(hr))
      return hr;
  return S_OK;
}

}  // namespace flash_image_writer
