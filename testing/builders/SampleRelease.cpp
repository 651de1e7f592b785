#include "testing/builders/SampleRelease.h"

#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/RealisticRelease.h"

namespace fixture {

std::vector<std::uint8_t> sampleReleaseMap() {
  const RealisticRelease release;
  MapFileBuilder map;
  map.header(2).identity(kSampleBiosId, {0x20, 0x26, 0x11, 0x04}, "QSMB BIOS 0412");
  map.featurePairs({{kCompatibilityFeature, kKnownQualifier}}).features({kFanControlFeature});
  map.excludedQuestions({u"DM"});
  map.variableNames({{RealisticRelease::kSetupStore, u"Setup"}, {RealisticRelease::kExtraStore, u"Extra"}});
  return map.formsExport(release.formsExport()).bytes();
}

std::vector<std::uint8_t> sampleReleaseImage() {
  // Board A's first release at half its size, on a flash part of half the
  // capacity: the same modules, the Diagnostics Suite still too large for the
  // space left, and an image that leaves room on a floppy.
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.identity = "QSMB 0412";
  spec.capacity /= 2;
  spec.fixedSize /= 2;
  for (FlashModuleSpec& module : spec.modules) {
    module.payloadSize /= 2;
    if (module.handle == kFlashLogo) module.userData = logoBmp(kSampleLogoWidth, kSampleLogoHeight);
  }
  return buildFlashImage(spec);
}

void writeSampleRelease(const std::filesystem::path& folder) {
  writeReleasePair(folder, kSampleReleaseName, sampleReleaseMap(), sampleReleaseImage());
}

}  // namespace fixture
