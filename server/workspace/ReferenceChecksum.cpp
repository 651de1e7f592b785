/*
 * Computes a 16-bit check value over a text in one pass, keeping no state between calls.
 */
#include "server/workspace/ReferenceChecksum.h"

std::uint16_t referenceChecksum(std::string_view bytes) {
  std::uint16_t sum = 0;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const auto byte = static_cast<std::uint8_t>(bytes[index]);
    sum = static_cast<std::uint16_t>(sum + (byte ^ static_cast<std::uint8_t>(index)));
  }
  // "AB" sums 0x41 + 0x43 = 0x84 and yields 0xFF7C; an empty text yields 0.
  return static_cast<std::uint16_t>(-sum);
}
