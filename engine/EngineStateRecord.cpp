#include "engine/EngineStateRecord.h"

#include <algorithm>
#include <array>

#include "engine/StreamReading.h"
#include "platform/ByteCursor.h"
#include "platform/Crc32.h"
#include "platform/StreamIo.h"

namespace engine_state_record {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'R', 'N', 'F', 'S', 'T', 'A', 'T'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kHasImage = 0x1;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kEntryHeaderSize = 12;
constexpr std::size_t kCrcSize = 4;

enum EntryType : std::uint16_t {
  kSelection = 1,
  kUserData = 2,
  kNoUserData = 3,
  kBadge = 4,
  kVariable = 5,
};

void entry(ByteWriter& out, EntryType type, std::size_t index, std::span<const std::uint8_t> data) {
  out.u16le(type)
      .u16le(0)
      .u32le(static_cast<std::uint32_t>(index))
      .u32le(static_cast<std::uint32_t>(data.size()));
  out.bytes(data);
}

bool sameBytes(const std::shared_ptr<const std::vector<std::uint8_t>>& a,
               const std::shared_ptr<const std::vector<std::uint8_t>>& b) {
  if (!a || !b) return !a && !b;
  return a == b || *a == *b;
}

// The journal: one entry for each thing that differs from the image.
ByteWriter journal(const EngineState& state, std::uint32_t& count) {
  ByteWriter out;
  count = 0;
  for (std::size_t i = 0; i < state.moduleCount(); ++i) {
    const ModuleState& now = state.module(i);
    const ModuleState stored = state.storedModule(i);
    if (now.selected != stored.selected) {
      const std::uint8_t selected = now.selected ? 1 : 0;
      entry(out, kSelection, i, std::span(&selected, 1));
      ++count;
    }
    if (!sameBytes(now.userData, stored.userData)) {
      if (now.userData)
        entry(out, kUserData, i, *now.userData);
      else
        entry(out, kNoUserData, i, {});
      ++count;
    }
    if (now.badgeX != stored.badgeX || now.badgeY != stored.badgeY || now.badgeShown != stored.badgeShown) {
      ByteWriter badge;
      badge.u32le(static_cast<std::uint32_t>(now.badgeX)).u32le(static_cast<std::uint32_t>(now.badgeY));
      badge.u32le(now.badgeShown ? 1 : 0);
      entry(out, kBadge, i, badge.data());
      ++count;
    }
  }
  for (std::size_t i = 0; i < state.image().variables().size(); ++i) {
    if (!state.variableSet(i)) continue;
    entry(out, kVariable, i, state.variable(i));
    ++count;
  }
  return out;
}

HRESULT applyEntry(EngineState& state, std::uint16_t type, std::uint32_t index,
                   std::span<const std::uint8_t> data) {
  const bool isModule = type != kVariable;
  if (isModule && index >= state.moduleCount()) return E_FAIL;
  switch (type) {
    case kSelection:
      if (data.size() != 1 || data[0] > 1) return E_FAIL;
      return state.restoreSelection(index, data[0] == 1);
    case kUserData:
      return SUCCEEDED(state.setUserData(index, {data.begin(), data.end()})) ? S_OK : E_FAIL;
    case kNoUserData:
      if (!data.empty()) return E_FAIL;
      state.removeUserData(index);
      return S_OK;
    case kBadge: {
      ByteCursor c(data);
      std::uint32_t x = 0, y = 0, shown = 0;
      c.u32le(x);
      c.u32le(y);
      if (!c.u32le(shown) || c.remaining() != 0 || shown > 1) return E_FAIL;
      if (state.record(index).kind != 0) return E_FAIL;
      return state.restoreBadge(index, static_cast<LONG>(x), static_cast<LONG>(y), shown == 1);
    }
    case kVariable:
      return state.restoreVariable(index, {data.begin(), data.end()});
    default:
      return E_FAIL;
  }
}

}  // namespace

HRESULT save(const EngineState* state, IStream* stream) {
  if (!stream) return E_POINTER;
  std::uint32_t count = 0;
  ByteWriter entries = state ? journal(*state, count) : ByteWriter();
  std::span<const std::uint8_t> image;
  if (state) image = state->image().bytes();
  ByteWriter head;
  head.bytes(kMagic).u32le(kVersion).u32le(state ? kHasImage : 0);
  head.u64le(kHeaderSize + image.size() + entries.size() + kCrcSize);
  head.u32le(static_cast<std::uint32_t>(image.size())).u32le(count);
  // The image carries its own CRC; the record's covers the rest.
  const std::uint32_t crc = crc32(entries.data(), crc32(head.data()));
  entries.u32le(crc);
  // A stream that can size itself takes the whole record at once instead of
  // growing (and copying the image again) on the last write.
  ULARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  if (SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &position))) {
    STATSTG stat{};
    const ULONGLONG end = position.QuadPart + head.size() + image.size() + entries.size();
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart < end) {
      ULARGE_INTEGER size{};
      size.QuadPart = end;
      stream->SetSize(size);
    }
  }
  if (const HRESULT hr = writeAll(stream, head.data()); FAILED(hr)) return hr;
  if (const HRESULT hr = writeAll(stream, image.data(), static_cast<ULONG>(image.size())); FAILED(hr))
    return hr;
  return writeAll(stream, entries.data());
}

HRESULT restore(IStream* stream, std::unique_ptr<EngineState>& state) {
  if (!stream) return E_POINTER;
  std::vector<std::uint8_t> head;
  if (const HRESULT hr = readUpTo(stream, kHeaderSize, head); hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  ByteCursor c(head);
  std::span<const std::uint8_t> magic;
  std::uint32_t version = 0, flags = 0, imageSize = 0, count = 0;
  std::uint64_t total = 0;
  c.bytes(kMagic.size(), magic);
  c.u32le(version);
  c.u32le(flags);
  c.u64le(total);
  c.u32le(imageSize);
  c.u32le(count);
  if (!std::equal(kMagic.begin(), kMagic.end(), magic.begin()) || version != kVersion || (flags & ~kHasImage))
    return E_FAIL;
  const bool hasImage = (flags & kHasImage) != 0;
  if ((imageSize > 0) != hasImage || total < kHeaderSize + std::uint64_t{imageSize} + kCrcSize) return E_FAIL;
  const std::uint64_t rest = total - kHeaderSize - imageSize;
  if (count > (rest - kCrcSize) / kEntryHeaderSize || (!hasImage && count > 0)) return E_FAIL;

  std::vector<std::uint8_t> image;
  if (const HRESULT hr = readUpTo(stream, imageSize, image); hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  std::vector<std::uint8_t> tail;
  if (const HRESULT hr = readUpTo(stream, rest, tail); hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  const auto entries = std::span(tail).first(tail.size() - kCrcSize);
  ByteCursor crcCursor(std::span<const std::uint8_t>(tail).last(kCrcSize));
  std::uint32_t crc = 0;
  crcCursor.u32le(crc);
  if (crc != crc32(entries, crc32(head))) return E_FAIL;

  if (!hasImage) {
    state.reset();
    return S_OK;
  }
  std::shared_ptr<const FlashImage> flash = FlashImage::read(std::move(image));
  if (!flash) return E_FAIL;
  auto restored = std::make_unique<EngineState>(std::move(flash));
  ByteCursor journalCursor(entries);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t type = 0, reserved = 0;
    std::uint32_t index = 0, length = 0;
    std::span<const std::uint8_t> data;
    journalCursor.u16le(type);
    journalCursor.u16le(reserved);
    journalCursor.u32le(index);
    journalCursor.u32le(length);
    if (!journalCursor.bytes(length, data) || reserved != 0) return E_FAIL;
    if (FAILED(applyEntry(*restored, type, index, data))) return E_FAIL;
  }
  if (journalCursor.remaining() != 0) return E_FAIL;
  state = std::move(restored);
  return S_OK;
}

}  // namespace engine_state_record
