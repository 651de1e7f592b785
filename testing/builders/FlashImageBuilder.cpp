/*
 * Turns a description into image bytes in two passes over the modules and variables. The first
 * adds up record sizes to learn where the tables end; the second writes records whose offsets
 * point at data appended later, so the final loop must follow the order in which offsets were
 * handed out. The header is made after the body, as it needs the body's size and CRC, and is then
 * put in front.
 */
#include "testing/builders/FlashImageBuilder.h"

#include <algorithm>

#include "engine/FlashImageRecordWriter.h"
#include "platform/Crc32.h"

using namespace flash_image;

namespace fixture {
namespace {

void fill(ByteWriter& out, const GUID& owner, std::size_t size) {
  auto& data = out.data();
  const std::size_t start = data.size();
  data.resize(start + size);
  for (std::size_t i = 0; i < size; ++i) data[start + i] = flashFillByte(owner, i);
}

std::span<const std::uint8_t> textBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::uint8_t flashFillByte(const GUID& owner, std::size_t offset) {
  // The product repeats after 256 bytes; the shifted term changes it every 512. With Data1 0x51,
  // offset 2 gives 0x5F and offset 512 gives 0x52. Owners differ by the low byte of Data1.
  return static_cast<std::uint8_t>((owner.Data1 & 0xFF) + offset * 7 + (offset >> 9));
}

std::vector<std::uint8_t> buildFlashImage(const FlashImageSpec& spec) {
  // Offsets count from the start of the image, so they include the header that the body lacks.
  const std::size_t moduleTable = kHeaderSize + spec.fixedSize;
  std::size_t variableTable = moduleTable;
  for (const auto& m : spec.modules)
    variableTable += moduleRecordSize(m.required.size(), m.shortDescription.size(), m.longDescription.size());
  std::size_t next = variableTable;
  for (const auto& v : spec.variables) next += variableRecordSize(v.name.size(), v.contents.size());

  ByteWriter body;
  fill(body, GUID{0x51, 0, 0, {}}, spec.fixedSize);
  for (const auto& m : spec.modules) {
    ModuleFields f;
    f.handle = m.handle;
    f.kind = m.kind;
    f.flags = (m.defaultSelected ? kModDefaultSelected : 0) | (m.storedSelected() ? kModSelected : 0) |
              (m.locked ? kModLocked : 0) | (m.userUpdateable ? kModUserUpdateable : 0) |
              (m.payloadLeftOut ? kModPayloadLeftOut : 0);
    f.payloadSize = m.payloadSize;
    // A left-out payload keeps its size in the record but takes no space and gets no offset.
    if (!m.payloadLeftOut) {
      f.payloadOffset = static_cast<std::uint32_t>(next);
      next += m.payloadSize;
    }
    f.userMax = m.userMax;
    if (!m.userData.empty()) {
      f.userOffset = static_cast<std::uint32_t>(next);
      f.userSize = static_cast<std::uint32_t>(m.userData.size());
      next += m.userData.size();
    }
    f.badgeX = m.badgeX;
    f.badgeY = m.badgeY;
    f.badgeShown = m.badgeShown;
    f.required = m.required;
    f.shortDescription = m.shortDescription;
    f.longDescription = m.longDescription;
    appendModuleRecord(body, f);
  }
  for (const auto& v : spec.variables) appendVariableRecord(body, v.vendor, v.name, v.maxSize, v.contents);
  for (const auto& m : spec.modules) {
    // Same order as the offsets above: a module's payload, then its user data.
    if (!m.payloadLeftOut) fill(body, m.handle, m.payloadSize);
    body.bytes(m.userData);
  }

  const auto& b = spec.breaks;
  HeaderFields h;
  h.version = b.version.value_or(kFormatVersion);
  h.flags = b.flags.value_or((spec.moduleImage ? kFlagModuleImage : 0) |
                             (spec.variableStore ? kFlagVariableStore : 0));
  h.capacity = spec.capacity;
  h.fixedSize = spec.fixedSize;
  h.moduleCount = b.moduleCount.value_or(static_cast<std::uint32_t>(spec.modules.size()));
  h.moduleTable = b.moduleTable.value_or(spec.modules.empty() ? 0 : static_cast<std::uint32_t>(moduleTable));
  h.variableCount = b.variableCount.value_or(static_cast<std::uint32_t>(spec.variables.size()));
  h.variableTable =
      b.variableTable.value_or(spec.variables.empty() ? 0 : static_cast<std::uint32_t>(variableTable));
  h.totalSize = b.totalSize.value_or(static_cast<std::uint32_t>(kHeaderSize + body.size()));
  // The CRC covers the body and not the header, so an overridden header field leaves it matching;
  // the XOR with a non-zero value makes sure it differs.
  h.crc = crc32(body.data()) ^ (b.badCrc ? 0x5A5A5A5Au : 0);
  h.identity = textBytes(spec.identity);
  h.lastPart = spec.lastPart;
  h.nextPart = textBytes(spec.nextPart);
  ByteWriter image;
  appendHeader(image, h);
  if (b.badMagic) image.data()[0] = 'X';
  image.bytes(body.data());
  std::vector<std::uint8_t> bytes = std::move(image.data());
  // The minimum keeps a larger truncateTo from growing the image with zeros.
  if (b.truncateTo) bytes.resize(std::min(*b.truncateTo, bytes.size()));
  return bytes;
}

}  // namespace fixture
