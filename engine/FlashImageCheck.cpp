#include "engine/FlashImageCheck.h"

#include <algorithm>

namespace flash_image {
namespace {

// Eight tables of 256 entries: eight bytes per step, so a large image is
// checked at memory speed.
constexpr std::array<std::array<std::uint32_t, 256>, 8> makeTables() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i)
    for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr auto kTables = makeTables();

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  std::uint32_t c = ~crc;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  for (; i + 8 <= n; i += 8) {
    const std::uint32_t lo = c ^ le32(bytes, i);
    const std::uint32_t hi = le32(bytes, i + 4);
    c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
        kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
        kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
  }
  for (; i < n; ++i) c = kTables[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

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
