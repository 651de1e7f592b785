#pragma once
// The sample release that ships with the tool, so that a new user can open a
// workspace at once: a board's map file with the realistic setup forms
// (several groups; one-of, checkbox, numeric and ordered-list questions),
// the compatibility and fan-control features, and a module image with a boot
// logo carrying a picture, a badge, languages, network and security modules
// and the eight SMBIOS string variables.
//
// Its name is a DOS name (the media run puts the image on a DOS medium under
// it), and its image is small enough for a 1.44 MB floppy beside the DOS
// tool and the flash utility.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fixture {

// The base name of QSMB0412.qrn and QSMB0412.bio.
inline constexpr char kSampleReleaseName[] = "QSMB0412";
inline constexpr char kSampleBiosId[] = "QSMB.86A.0412.2026.1104";
inline constexpr std::uint32_t kSampleLogoWidth = 160;
inline constexpr std::uint32_t kSampleLogoHeight = 60;

std::vector<std::uint8_t> sampleReleaseMap();
std::vector<std::uint8_t> sampleReleaseImage();
// Writes <folder>/QSMB0412.qrn and .bio; throws when a file cannot be written.
void writeSampleRelease(const std::filesystem::path& folder);

}  // namespace fixture
