/*
 * Writes the releases that the GUI tests open, as a map file with a flash image beside it. For a
 * requested kind, one switch picks the map's bytes and a second, independent one picks the
 * image's, so kinds may share a map and differ in the image alone, or the other way round.
 * writeRelease puts the map on disk first, then leaves the image out, splits it into parts or
 * writes it whole. The bytes come from the shared fixture builders, and no state is kept between
 * calls.
 */
#include "TestReleases.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "testing/builders/FlashReleases.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/ModulePaneReleases.h"
#include "testing/builders/NumericRelease.h"
#include "testing/builders/OneGroupRelease.h"
#include "testing/builders/PartFiles.h"
#include "testing/builders/RealisticRelease.h"

namespace gui_test {
namespace {

constexpr std::array<std::uint8_t, 4> kBuildDate = {0x20, 0x07, 0x08, 0x05};
constexpr char kBiosId[] = "QRN.86A.0042.2007.0805";
constexpr char kSecondBiosId[] = "QRN.86A.0043.2007.1102";

// Replaces a file that is already there. The stream is checked once, after the flush: a failed
// open or write leaves it in a failed state that the flush doesn't clear, so each of these ends in
// the exception.
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The realistic release's forms under a header of the given revision, without the features record
// (and without the feature-pairs record unless pairs are given).
std::vector<std::uint8_t> mapWithoutFeatures(std::uint32_t revision, bool withIdentity,
                                             const std::vector<std::uint8_t>& formsExport,
                                             const std::vector<std::pair<GUID, GUID>>& featurePairs = {}) {
  fixture::MapFileBuilder map;
  map.header(revision);
  // Without this call the map has no identity record, which is what makes IncompleteMap
  // incomplete.
  if (withIdentity) map.identity(kBiosId, kBuildDate, "IDENT");
  // An empty list writes no record at all, not a record with nothing in it.
  if (!featurePairs.empty()) map.featurePairs(featurePairs);
  map.variableNames({{fixture::RealisticRelease::kSetupStore, u"Setup"},
                     {fixture::RealisticRelease::kExtraStore, u"Extra"}});
  map.formsExport(formsExport);
  return map.bytes();
}

// The map half of a release. A new enumerator needs a look at flashOf too: one forgotten here ends
// in the empty vector at the bottom, one forgotten there silently gets the plain image.
std::vector<std::uint8_t> mapOf(Release release) {
  const fixture::RealisticRelease realistic;
  switch (release) {
    case Release::Plain:
      return mapWithoutFeatures(2, true, realistic.formsExport());
    case Release::WithoutFanControl:
      return mapWithoutFeatures(2, true, realistic.formsExport(),
                                {{fixture::kCompatibilityFeature, fixture::kKnownQualifier}});
    case Release::UnknownFormsRevision:
      // The builder is given a GUID and no forms. UnloadableForms below uses the same bytes; the
      // two kinds differ in the image, plain here and the second release's there.
      return mapWithoutFeatures(
          2, true, fixture::FormsExportBuilder(makeGuid("01234567-89AB-4CDE-8F01-23456789ABCD")).bytes());
    case Release::MapRevision3:
      return mapWithoutFeatures(3, true, realistic.formsExport());
    case Release::IncompleteMap:
      return mapWithoutFeatures(2, false, realistic.formsExport());
    case Release::PlainPartChain:
      return mapWithoutFeatures(2, true, realistic.formsExport());
    // These kinds share one unchanged map. What sets them apart is the .bio side: which image
    // flashOf picks, how writeRelease splits it, or that there is none.
    case Release::FanControl:
    case Release::ModulesWithLogo:
    case Release::NoBio:
    case Release::ModulesPartChain:
    case Release::ModulesMissingPart:
    case Release::ModulesForeignPart:
    case Release::ModulesWithoutVariables:
    case Release::ModulesWithNarrowSmbios:
    case Release::ModulesDamagedImage:
      return realistic.bytes();
    case Release::SecondRelease: {
      fixture::RealisticRelease next;
      // Just the map's BIOS ID is changed here; the changed modules come with the image from
      // flashSecondRelease.
      next.biosId = kSecondBiosId;
      return next.bytes();
    }
    case Release::MapRevision0:
      return mapWithoutFeatures(0, true, realistic.formsExport());
    case Release::UnloadableForms:
      return mapWithoutFeatures(
          2, true, fixture::FormsExportBuilder(makeGuid("01234567-89AB-4CDE-8F01-23456789ABCD")).bytes());
    case Release::StarredChoices:
      // Two questions with three choices each; the last argument is the default's index, so 0
      // means "Fast*Boot".
      return fixture::OneGroupRelease{2, {u"Fast*Boot", u"Slow*", u"Normal"}, 0}.map();
    case Release::TooManyChoices:
      return fixture::NumericRelease::pastChoiceLimit().map();
  }
  return {};
}

// The image half of a release, for the kinds whose .bio is written in one piece. NoBio and the
// part-file kinds never get this far, because writeRelease returns before it calls this.
std::vector<std::uint8_t> flashOf(Release release) {
  switch (release) {
    case Release::ModulesWithLogo:
      return fixture::flashReleaseWithLogo();
    case Release::SecondRelease:
    case Release::UnloadableForms:
    case Release::TooManyChoices:
      return fixture::flashSecondRelease();
    case Release::ModulesWithoutVariables:
      return fixture::flashReleaseWithoutVariableStore();
    case Release::ModulesWithNarrowSmbios:
      return fixture::flashReleaseWithNarrowSmbiosVariables();
    case Release::ModulesDamagedImage: {
      // Starts from the description of the logo image and sets the one flag before building, so
      // the result differs from ModulesWithLogo's image by the broken CRC alone.
      fixture::FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
      spec.breaks.badCrc = true;
      return fixture::buildFlashImage(spec);
    }
    default:
      return fixture::flashPlainImage();
  }
}

}  // namespace

const char* releaseName(Release release) {
  switch (release) {
    case Release::Plain:
      return "plain";
    case Release::WithoutFanControl:
      return "without fan control";
    case Release::FanControl:
      return "fan control";
    case Release::ModulesWithLogo:
      return "modules with a logo";
    case Release::NoBio:
      return "no .bio";
    case Release::UnknownFormsRevision:
      return "unknown forms revision";
    case Release::MapRevision3:
      return "map revision 3";
    case Release::IncompleteMap:
      return "incomplete map";
    case Release::SecondRelease:
      return "second release";
    case Release::MapRevision0:
      return "map revision 0";
    case Release::UnloadableForms:
      return "unloadable forms";
    case Release::ModulesPartChain:
      return "modules in three parts";
    case Release::PlainPartChain:
      return "plain in two parts";
    case Release::ModulesMissingPart:
      return "modules with a missing part";
    case Release::ModulesForeignPart:
      return "modules with a foreign part";
    case Release::ModulesWithoutVariables:
      return "modules without variables";
    case Release::StarredChoices:
      return "starred choices";
    case Release::ModulesWithNarrowSmbios:
      return "modules with narrow SMBIOS variables";
    case Release::ModulesDamagedImage:
      return "modules with a damaged image";
    case Release::TooManyChoices:
      return "too many setup choices";
  }
  // Reached just for a value outside the enumerators, as each of them returns above.
  return "?";
}

// Creates the folder if need be and writes the map before anything else, so the returned path
// exists whichever branch is taken.
std::filesystem::path writeRelease(const std::filesystem::path& folder, Release release,
                                   const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path map = folder / (name + ".qrn");
  writeBytes(map, mapOf(release));
  // Nothing is deleted here: a .bio that an earlier call wrote under the same name stays, so this
  // kind needs a fresh folder or name.
  if (release == Release::NoBio) return map;
  // With the name "release" these are release_2.bio and release_3.bio.
  const std::string second = name + "_2.bio", third = name + "_3.bio";
  switch (release) {
    case Release::ModulesPartChain:
      // The first part is built with the second part's file name inside it, so that name and the
      // file written beside it must agree.
      fixture::writePartChain(folder, name + ".bio", fixture::firstPartOfModuleRelease(second),
                              {second, third});
      return map;
    case Release::PlainPartChain:
      fixture::writePartChain(folder, name + ".bio", fixture::firstPartOfPlainRelease(second), {second});
      return map;
    case Release::ModulesMissingPart:
      // The first part alone is written, though it names a second one.
      writeBytes(folder / (name + ".bio"), fixture::firstPartOfModuleRelease(second));
      return map;
    case Release::ModulesForeignPart:
      // With the name "release", release.bio points to other_2.bio and that file is written, while
      // release_2.bio is not.
      fixture::writePartChain(folder, name + ".bio", fixture::firstPartOfModuleRelease("other_2.bio"),
                              {"other_2.bio"});
      return map;
    default:
      break;
  }
  writeBytes(folder / (name + ".bio"), flashOf(release));
  return map;
}

std::filesystem::path writeModulesPaneRelease(const std::filesystem::path& folder, int spaceLeft,
                                              const std::string& name) {
  fixture::writeFlashReleasePair(folder, name, fixture::flashModulesPaneImage(spaceLeft));
  // The path is put together here rather than answered by the builder, so it relies on
  // writeFlashReleasePair naming the map <name>.qrn.
  return folder / (name + ".qrn");
}

}  // namespace gui_test
