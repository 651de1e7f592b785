#pragma once
// The sample release that ships with the tool, so that a new user can open a
// workspace at once: a board's map file with the realistic setup forms
// (several groups; one-of, checkbox, numeric and ordered-list questions),
// the compatibility and fan-control features, and a module image with a boot
// logo carrying a picture, a badge, languages, network and security modules
// and the eight SMBIOS string variables.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fixture {

inline constexpr char kSampleReleaseName[] = "QS-B450M-0412";
inline constexpr char kSampleBiosId[] = "QSB450M.86A.0412.2026.1104";
inline constexpr std::uint32_t kSampleLogoWidth = 160;
inline constexpr std::uint32_t kSampleLogoHeight = 60;

std::vector<std::uint8_t> sampleReleaseMap();
std::vector<std::uint8_t> sampleReleaseImage();
// Writes <folder>/QS-B450M-0412.qrn and .bio; throws when a file cannot be written.
void writeSampleRelease(const std::filesystem::path& folder);

}  // namespace fixture
