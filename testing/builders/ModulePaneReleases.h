#pragma once
// Module images for the modules pane: the first release of board A
// (FlashReleases.h) with one more module, Recovery Loader, locked in the
// image yet shown to the builder, and a capacity chosen so that the stored
// selection (which is the default one) leaves exactly the space asked for
// (negative: the selection does not fit). A picture for the boot logo comes
// from logoBmp with the sizes below.

#include <cstdint>
#include <vector>

#include "testing/builders/FlashImageBuilder.h"

namespace fixture {

inline constexpr GUID kFlashRecoveryLoader = makeGuid("0A1E000B-0000-4000-8000-00000000A00B");
inline constexpr std::uint32_t kPaneLogoWidth = 64;
inline constexpr std::uint32_t kPaneLogoHeight = 48;

FlashImageSpec flashModulesPaneSpec(std::int32_t spaceLeft);
std::vector<std::uint8_t> flashModulesPaneImage(std::int32_t spaceLeft);

// The bytes the stored selection takes: fixed firmware, the selected modules'
// payloads and pictures, and every variable's stored contents.
std::int64_t flashStoredUse(const FlashImageSpec& spec);

}  // namespace fixture
