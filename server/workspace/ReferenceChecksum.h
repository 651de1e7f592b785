#pragma once
// The checksum with which the DOS configuration tool matches a settings INI
// file to its release: over the BIOS ID's 8-bit bytes, each XOR the low byte
// of its index, summed in 16 bits; a sum other than 0 becomes its two's
// complement.

#include <cstdint>
#include <string_view>

std::uint16_t referenceChecksum(std::string_view bytes);
