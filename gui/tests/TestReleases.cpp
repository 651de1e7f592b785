#include "TestReleases.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "testing/builders/FlashReleases.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/RealisticRelease.h"

namespace gui_test {
namespace {

constexpr std::array<std::uint8_t, 4> kBuildDate = {0x20, 0x07, 0x08, 0x05};
constexpr char kBiosId[] = "QRN.86A.0042.2007.0805";

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The realistic release's forms under a header of the given revision, without the features record.
std::vector<std::uint8_t> mapWithoutFeatures(std::uint32_t revision, bool withIdentity,
                                             const std::vector<std::uint8_t>& formsExport) {
  fixture::MapFileBuilder map;
  map.header(revision);
  if (withIdentity) map.identity(kBiosId, kBuildDate, "IDENT");
  map.variableNames({{fixture::RealisticRelease::kSetupStore, u"Setup"},
                     {fixture::RealisticRelease::kExtraStore, u"Extra"}});
  map.formsExport(formsExport);
  return map.bytes();
}

std::vector<std::uint8_t> mapOf(Release release) {
  const fixture::RealisticRelease realistic;
  switch (release) {
    case Release::Plain:
      return mapWithoutFeatures(2, true, realistic.formsExport());
    case Release::UnknownFormsRevision:
      return mapWithoutFeatures(
          2, true, fixture::FormsExportBuilder(makeGuid("01234567-89AB-4CDE-8F01-23456789ABCD")).bytes());
    case Release::MapRevision3:
      return mapWithoutFeatures(3, true, realistic.formsExport());
    case Release::IncompleteMap:
      return mapWithoutFeatures(2, false, realistic.formsExport());
    case Release::FanControl:
    case Release::ModulesWithLogo:
    case Release::NoBio:
    case Release::ModulesWithoutVariables:
      return realistic.bytes();
  }
  return {};
}

}  // namespace

const char* releaseName(Release release) {
  switch (release) {
    case Release::Plain:
      return "plain";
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
    case Release::ModulesWithoutVariables:
      return "modules without variables";
  }
  return "?";
}

std::filesystem::path writeRelease(const std::filesystem::path& folder, Release release,
                                   const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path map = folder / (name + ".qrn");
  writeBytes(map, mapOf(release));
  if (release == Release::NoBio) return map;
  if (release == Release::ModulesWithoutVariables) {
    writeBytes(folder / (name + ".bio"), fixture::flashReleaseWithoutVariableStore());
    return map;
  }
  writeBytes(folder / (name + ".bio"), release == Release::ModulesWithLogo ? fixture::flashReleaseWithLogo()
                                                                           : fixture::flashPlainImage());
  return map;
}

}  // namespace gui_test
