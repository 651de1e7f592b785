#pragma once
// The comment block that opens every settings INI file the tool creates.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace IniHeader {
constexpr std::array<std::string_view, 11> Lines = {
    ";",
    "; qUarnex INI file",
    ";",
    ";",
    ";",
    ";",
    "; Warning: DO NOT REMOVE OR EDIT QUARNEL SECTIONS OR",
    ";          KEYWORDS.  Doing so may cause unexpected results.",
    ";          SMBIOS strings may be edited.  Refer to the ",
    ";          qUarnex.CHM file for instructions.",
    ";",
};

// The block as written to the file, each line followed by CR LF.
std::string Text();
// Its share of the free-space check: the lines' lengths, one per line end, plus one.
std::size_t Size();
}  // namespace IniHeader
