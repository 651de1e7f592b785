#pragma once
// Checksums and stored sizes set to match changed bytes, for the fuzz targets
// whose readers refuse a file before parsing it when they do not match: a
// mutated input gets past the check and reaches the parser.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fixture {

// A flash image filling `image`: its total size and CRC. Shorter than the
// header: left alone.
void fixUpFlashImage(std::span<std::uint8_t> image);

// An engine state record filling `record`: its total length, its image's
// length (at most what the record holds), the image it holds (as above) and
// its CRC. Shorter than the header and the CRC: left alone.
void fixUpEngineState(std::span<std::uint8_t> record);

// A flash image or an engine state record, told apart by the magic it starts
// with; any other bytes are left alone.
void fixUpEngineInput(std::span<std::uint8_t> bytes);

// Every engine state record inside `bytes` (a workspace record or file),
// found by its magic: each taken to its stored length (at most the bytes
// left), or, when `lastRunsToEnd`, the last one to the end of the bytes.
void fixUpEngineStatesWithin(std::span<std::uint8_t> bytes, bool lastRunsToEnd);

// A registry file's text with its end line (bytes and CRC) made to match the
// lines before it; a last line without its line end gets one first.
std::string fixUpRegistryText(std::string_view text);

}  // namespace fixture
