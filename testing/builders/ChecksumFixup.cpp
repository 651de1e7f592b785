/*
 * Rewrites stored lengths and CRCs in place so that they agree with the bytes beside them. The
 * image fixer is the base: the state record fixer runs it on the image held inside, and the input
 * and scanning functions pick which bytes to hand on. Lengths are written before a CRC that covers
 * them. The registry function works on text instead and returns a new string.
 */
#include "testing/builders/ChecksumFixup.h"

#include <algorithm>
#include <array>

#include "engine/FlashImageCheck.h"
#include "platform/Crc32.h"
#include "platform/RegistryText.h"

namespace fixture {
namespace {

// The engine state record's frame (engine/README.md).
constexpr std::array<std::uint8_t, 8> kStateMagic = {'Q', 'R', 'N', 'F', 'S', 'T', 'A', 'T'};
constexpr std::size_t kStateOffTotal = 0x10;
constexpr std::size_t kStateOffImageSize = 0x18;
constexpr std::size_t kStateHeaderSize = 0x20;
constexpr std::size_t kStateCrcSize = 4;

std::uint64_t readLe(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  // Takes the highest byte first: bytes 34 12 give 0x12, then 0x1234.
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

void writeLe(std::span<std::uint8_t> bytes, std::size_t at, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& magic) {
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

void fixUpFlashImage(std::span<std::uint8_t> image) {
  if (image.size() < flash_image::kHeaderSize) return;
  writeLe(image, flash_image::kOffTotalSize, 4, image.size());
  writeLe(image, flash_image::kOffCrc, 4, crc32(image.subspan(flash_image::kHeaderSize)));
}

void fixUpEngineState(std::span<std::uint8_t> record) {
  if (record.size() < kStateHeaderSize + kStateCrcSize) return;
  writeLe(record, kStateOffTotal, 8, record.size());
  // A 100-byte record has 100 - 32 - 4 = 64 bytes of room; a stored image size of 80 is cut to 64,
  // and the journal is then empty.
  const std::size_t room = record.size() - kStateHeaderSize - kStateCrcSize;
  const auto imageSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(readLe(record, kStateOffImageSize, 4), room));
  writeLe(record, kStateOffImageSize, 4, imageSize);
  fixUpFlashImage(record.subspan(kStateHeaderSize, imageSize));
  // The image carries its own CRC; the record's covers its header and journal.
  const auto journal = record.subspan(kStateHeaderSize + imageSize, room - imageSize);
  // Runs after both lengths are written, since the header they sit in is covered; the image bytes
  // between header and journal are skipped.
  const std::uint32_t crc = crc32(journal, crc32(record.first(kStateHeaderSize)));
  writeLe(record, record.size() - kStateCrcSize, 4, crc);
}

void fixUpEngineInput(std::span<std::uint8_t> bytes) {
  if (startsWith(bytes, flash_image::kMagic)) fixUpFlashImage(bytes);
  if (startsWith(bytes, kStateMagic)) fixUpEngineState(bytes);
}

void fixUpEngineStatesWithin(std::span<std::uint8_t> bytes, bool lastRunsToEnd) {
  auto at = bytes.begin();
  while ((at = std::search(at, bytes.end(), kStateMagic.begin(), kStateMagic.end())) != bytes.end()) {
    const auto rest = bytes.subspan(static_cast<std::size_t>(at - bytes.begin()));
    const auto next =
        std::search(at + kStateMagic.size(), bytes.end(), kStateMagic.begin(), kStateMagic.end());
    std::size_t length = rest.size();
    if (!(lastRunsToEnd && next == bytes.end()) && rest.size() >= kStateHeaderSize)
      length =
          static_cast<std::size_t>(std::min<std::uint64_t>(readLe(rest, kStateOffTotal, 8), rest.size()));
    fixUpEngineState(rest.first(length));
    // A stored length of 0 still moves on by the 8 magic bytes, so the search ends; the match
    // itself holds 8 bytes, so this never passes the end.
    at += static_cast<std::ptrdiff_t>(std::max(length, kStateMagic.size()));
  }
}

std::string fixUpRegistryText(std::string_view text) {
  std::string lines(text);
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  // Drop the old end line: the last line, when it starts with the keyword.
  const std::size_t lastStart = lines.size() < 2 ? 0 : lines.rfind('\n', lines.size() - 2) + 1;
  // For a single line rfind finds nothing and npos + 1 wraps to 0, so a text that is just an end
  // line becomes empty.
  if (std::string_view(lines).substr(lastStart).starts_with("end")) lines.resize(lastStart);
  return RegistryWithEndLine(lines);
}

}  // namespace fixture
