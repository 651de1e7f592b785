/*
 * Makes a module image whose free space is known in advance, by measuring what the finished spec
 * uses and deriving the capacity from that.
 */
#include "testing/builders/ModulePaneReleases.h"

#include <stdexcept>

#include "testing/builders/FlashReleases.h"

namespace fixture {

// Sums in 64 bits, so that large specs and a negative space can be added before the range check.
std::int64_t flashStoredUse(const FlashImageSpec& spec) {
  std::int64_t used = spec.fixedSize;
  for (const FlashModuleSpec& m : spec.modules)
    if (m.storedSelected()) used += static_cast<std::int64_t>(m.payloadSize) + m.userData.size();
  for (const FlashVariableSpec& v : spec.variables) used += static_cast<std::int64_t>(v.contents.size());
  return used;
}

FlashImageSpec flashModulesPaneSpec(std::int32_t spaceLeft) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.identity = "QRN-BOARD-A 1.00 PANE";
  FlashModuleSpec loader;
  loader.handle = kFlashRecoveryLoader;
  loader.kind = 3;
  loader.shortDescription = u"Recovery Loader";
  loader.longDescription = u"Recovery Loader module";
  loader.payloadSize = 24u << 10;
  loader.defaultSelected = true;
  loader.locked = true;
  spec.modules.push_back(loader);
  // The loader must already be in the list: its 24 << 10 = 24576 bytes are part of the use. A
  // spaceLeft of -1 then sets the capacity one byte below it.
  const std::int64_t capacity = flashStoredUse(spec) + spaceLeft;
  // Checked before the narrowing cast, which would otherwise wrap silently.
  if (capacity < 0 || capacity > 0xFFFFFFFFll) throw std::invalid_argument("space left out of range");
  spec.capacity = static_cast<std::uint32_t>(capacity);
  return spec;
}

std::vector<std::uint8_t> flashModulesPaneImage(std::int32_t spaceLeft) {
  return buildFlashImage(flashModulesPaneSpec(spaceLeft));
}

}  // namespace fixture
