#pragma once
// Writes a legacy map file: '$'-tagged sections, each a 24-byte tag, two
// words and a body. The identity section's tag starts on a 16-byte boundary.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteCursor.h"

namespace fixture {

class LegacyMapBuilder {
 public:
  // Bytes before the first section (the marker is searched from the start).
  LegacyMapBuilder& raw(const std::vector<std::uint8_t>& bytes);
  // Pads to the next multiple of 16 unless told otherwise.
  LegacyMapBuilder& align(std::size_t extra = 0);
  LegacyMapBuilder& section(const std::string& name, const std::vector<std::uint8_t>& body,
                            std::uint32_t word1 = 1, std::uint32_t word2 = 0x00010000);
  // Every section present with empty counts; the identity's texts and string table as given.
  static LegacyMapBuilder complete(const std::string& buildDate,
                                   const std::vector<std::string>& strings = {});

  // Helpers for bodies: an 8-bit string with its NUL.
  static void string(ByteWriter& w, const std::string& text);
  static std::vector<std::uint8_t> aboutBody(const std::string& buildDate);
  static std::vector<std::uint8_t> stringTableBody(const std::vector<std::string>& strings);

  const std::vector<std::uint8_t>& bytes() const { return bytes_.data(); }

 private:
  ByteWriter bytes_;
};

}  // namespace fixture
