#include "engine/FlashImageCheck.h"

#include <algorithm>

#include "platform/Crc32.h"

namespace flash_image {
namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

bool carriesMagic(std::span<const std::uint8_t> image) {
  return image.size() >= kOffMagic + kMagic.size() &&
         std::equal(kMagic.begin(), kMagic.end(), image.begin() + kOffMagic);
}

std::optional<Header> readHeader(std::span<const std::uint8_t> image) {
  if (image.size() < kHeaderSize || !carriesMagic(image)) return std::nullopt;
  Header h;
  h.version = le32(image, kOffVersion);
  h.flags = le32(image, kOffFlags);
  h.capacity = le32(image, kOffCapacity);
  h.fixedSize = le32(image, kOffFixedSize);
  h.moduleCount = le32(image, kOffModuleCount);
  h.moduleTable = le32(image, kOffModuleTable);
  h.variableCount = le32(image, kOffVariableCount);
  h.variableTable = le32(image, kOffVariableTable);
  h.totalSize = le32(image, kOffTotalSize);
  h.crc = le32(image, kOffCrc);
  return h;
}

bool checkFrame(std::span<const std::uint8_t> image) {
  const std::optional<Header> h = readHeader(image);
  if (!h || h->version != kFormatVersion || (h->flags & ~kKnownFlags)) return false;
  if (h->totalSize != image.size()) return false;
  return crc32(image.subspan(kHeaderSize)) == h->crc;
}

bool isModuleImageFrame(std::span<const std::uint8_t> image) {
  const std::optional<Header> h = readHeader(image);
  return h && (h->flags & kFlagModuleImage) && checkFrame(image);
}

}  // namespace flash_image
