#pragma once
// The fixed header of a flash image and the check that an image is a
// well-formed module image's outer frame (magic, version, size, CRC). Needs
// only the C++ standard library and platform/Crc32.cpp, so that programs built
// for other systems (the update package's own program) can check the image
// they carry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace flash_image {

inline constexpr std::size_t kHeaderSize = 0x200;
inline constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'R', 'N', 'F', 'L', 'A', 'S', 'H'};
inline constexpr std::uint32_t kFormatVersion = 1;

inline constexpr std::uint32_t kFlagModuleImage = 0x1;
inline constexpr std::uint32_t kFlagVariableStore = 0x2;
inline constexpr std::uint32_t kKnownFlags = kFlagModuleImage | kFlagVariableStore;

// Byte offsets of the header fields.
inline constexpr std::size_t kOffMagic = 0x00;
inline constexpr std::size_t kOffVersion = 0x08;
inline constexpr std::size_t kOffFlags = 0x0C;
inline constexpr std::size_t kOffCapacity = 0x10;
inline constexpr std::size_t kOffFixedSize = 0x14;
inline constexpr std::size_t kOffModuleCount = 0x18;
inline constexpr std::size_t kOffModuleTable = 0x1C;
inline constexpr std::size_t kOffVariableCount = 0x20;
inline constexpr std::size_t kOffVariableTable = 0x24;
inline constexpr std::size_t kOffTotalSize = 0x28;
inline constexpr std::size_t kOffIdentity = 0x2C;
inline constexpr std::size_t kIdentitySize = 45;
// The part chain that tools copying a release read from every flash image.
inline constexpr std::size_t kOffLastPart = 0x59;
inline constexpr std::uint8_t kLastPart = 0xFF;
inline constexpr std::size_t kOffCrc = 0x5C;
inline constexpr std::size_t kOffNextPart = 0x60;
inline constexpr std::size_t kNextPartSize = 260;

struct Header {
  std::uint32_t version = 0;
  std::uint32_t flags = 0;
  std::uint32_t capacity = 0;
  std::uint32_t fixedSize = 0;
  std::uint32_t moduleCount = 0;
  std::uint32_t moduleTable = 0;
  std::uint32_t variableCount = 0;
  std::uint32_t variableTable = 0;
  std::uint32_t totalSize = 0;
  std::uint32_t crc = 0;
};

// True when the bytes begin with our magic: an image of ours, whether sound or not.
bool carriesMagic(std::span<const std::uint8_t> image);

// The header fields; nullopt when fewer than kHeaderSize bytes are given or
// the magic is not ours. Nothing else is checked.
std::optional<Header> readHeader(std::span<const std::uint8_t> image);

// True when the bytes are a flash image of our format and version with no
// flag bits but the known ones, whose total size is exactly the bytes given
// and whose CRC of the bytes after the header matches. Module image or not is
// the caller's look at the flags.
bool checkFrame(std::span<const std::uint8_t> image);

// checkFrame and the module-image flag.
bool isModuleImageFrame(std::span<const std::uint8_t> image);

}  // namespace flash_image
