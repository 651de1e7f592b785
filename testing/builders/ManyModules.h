#pragma once
// A module image with many minimal modules (ordinary ones without payload,
// short texts), for the cost of long module lists: the first release's
// variables, and short descriptions that fall in image order, come in pairs
// of equal ones and differ in case, so that the list's order has ties to keep.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "testing/builders/FlashImageBuilder.h"

namespace fixture {

// The modules of the fuzz targets' seed images: enough for a cost that grows
// faster than the list to show, few enough for an input to run in milliseconds.
inline constexpr std::size_t kSeedModuleCount = 4000;

FlashImageSpec manyModulesSpec(std::size_t count);
std::vector<std::uint8_t> manyModulesImage(std::size_t count);

}  // namespace fixture
