#pragma once
// A fuzz input holding several part files: each is a 16-bit little-endian
// length followed by that many bytes. The reader asks for parts by name; the
// n-th distinct name asked gets the n-th part, a name beyond them is missing.

#include <cstdint>
#include <span>
#include <vector>

namespace media_fuzz {

std::vector<std::vector<std::uint8_t>> splitParts(std::span<const std::uint8_t> input);
std::vector<std::uint8_t> joinParts(const std::vector<std::vector<std::uint8_t>>& parts);

}  // namespace media_fuzz
