#pragma once
// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320, reflected, with
// the value inverted before and after), for checking that a file is whole.
// Needs only the C++ standard library, so that programs built for other
// systems (the update package's own program) compile it beside their code.

#include <cstdint>
#include <span>
#include <string_view>

// The CRC of `bytes` following the CRC `previous` of the bytes before them
// (0 for none), so that a file can be checked piece by piece.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);
std::uint32_t crc32(std::string_view bytes, std::uint32_t previous = 0);
