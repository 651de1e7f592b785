#include "testing/builders/SampleRelease.h"

#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/RealisticRelease.h"

namespace fixture {

std::vector<std::uint8_t> sampleReleaseMap() {
  const RealisticRelease release;
  MapFileBuilder map;
  map.header(2).identity(kSampleBiosId, {0x20, 0x26, 0x11, 0x04}, "QS-B450M BIOS 0412");
  map.featurePairs({{kCompatibilityFeature, kKnownQualifier}}).features({kFanControlFeature});
  map.excludedQuestions({u"DM"});
  map.variableNames({{RealisticRelease::kSetupStore, u"Setup"}, {RealisticRelease::kExtraStore, u"Extra"}});
  return map.formsExport(release.formsExport()).bytes();
}

std::vector<std::uint8_t> sampleReleaseImage() {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.identity = "QS-B450M 0412";
  for (FlashModuleSpec& module : spec.modules) {
    if (module.handle == kFlashLogo) module.userData = logoBmp(kSampleLogoWidth, kSampleLogoHeight);
  }
  return buildFlashImage(spec);
}

void writeSampleRelease(const std::filesystem::path& folder) {
  writeReleasePair(folder, kSampleReleaseName, sampleReleaseMap(), sampleReleaseImage());
}

}  // namespace fixture
