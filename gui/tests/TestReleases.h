#pragma once
// The releases the GUI tests create workspaces from, written by the project's
// builders as a .qrn + .bio pair of one name in a folder.

#include <filesystem>
#include <string>

namespace gui_test {

enum class Release {
  Plain,  // setup forms, no feature lists (which counts as fan control); an image that is no module image
  // Setup forms and a feature list naming the compatibility feature alone: no fan control; no module image.
  WithoutFanControl,
  FanControl,       // the fan-control feature; an image that is no module image
  ModulesWithLogo,  // fan control and a module image with a boot logo
  NoBio,            // the map file alone
  UnknownFormsRevision,
  MapRevision3,
  IncompleteMap,  // no identity record
  // The next release of ModulesWithLogo's board: another BIOS ID, Francais
  // gone, Remote Management new, fan control and the logo kept.
  SecondRelease,
  MapRevision0,     // a complete map of format revision 0, with a plain image
  UnloadableForms,  // SecondRelease's image beside a map whose forms data cannot be loaded
  // Flash images in part files, written in lower case beside the map file:
  ModulesPartChain,         // the modules release in <name>.bio, <name>_2.bio and <name>_3.bio
  PlainPartChain,           // the plain release in <name>.bio and <name>_2.bio
  ModulesMissingPart,       // the modules release's <name>.bio names <name>_2.bio, which is not there
  ModulesForeignPart,       // the modules release's <name>.bio names other_2.bio (which is there)
  ModulesWithoutVariables,  // fan control and a module image without a variable store
  // One setup group of two questions offering "Fast*Boot" (the default), "Slow*" and "Normal".
  StarredChoices,
  // Fan control and a module image whose SMBIOS variables have room for each
  // string's maximum and its zero only.
  ModulesWithNarrowSmbios,
  // Fan control and the module image with a bad CRC.
  ModulesDamagedImage,
  // SecondRelease's image beside a map of full-range numeric questions with
  // one setup choice more than the server takes.
  TooManyChoices,
};

const char* releaseName(Release release);

// Writes <folder>/<name>.qrn (and .bio unless NoBio); answers the map file.
std::filesystem::path writeRelease(const std::filesystem::path& folder, Release release,
                                   const std::string& name = "release");

// A modules release for the modules pane (ModulePaneReleases.h): the stored
// selection leaves `spaceLeft` bytes; answers the map file.
std::filesystem::path writeModulesPaneRelease(const std::filesystem::path& folder, int spaceLeft,
                                              const std::string& name = "release");

}  // namespace gui_test
