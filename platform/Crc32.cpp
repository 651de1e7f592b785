#include "platform/Crc32.h"

#include <array>
#include <cstddef>

namespace {

// Eight tables of 256 entries: eight bytes per step, so that a large image is
// checked at memory speed. Table s holds the CRC of a byte followed by s zeros.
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

// Bytes of either kind (char or uint8_t) as numbers, whatever the host's order.
template <class Byte>
std::uint32_t le32(const Byte* b) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[0])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[3])) << 24;
}

template <class Byte>
std::uint32_t update(const Byte* bytes, std::size_t n, std::uint32_t previous) {
  std::uint32_t c = ~previous;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint32_t lo = c ^ le32(bytes + i);
    const std::uint32_t hi = le32(bytes + i + 4);
    c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
        kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
        kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
  }
  for (; i < n; ++i) c = kTables[0][(c ^ static_cast<std::uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
  return update(bytes.data(), bytes.size(), previous);
}

std::uint32_t crc32(std::string_view bytes, std::uint32_t previous) {
  return update(bytes.data(), bytes.size(), previous);
}
