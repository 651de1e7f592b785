#pragma once
// The releases the GUI tests create workspaces from, written by the project's
// builders as a .qrn + .bio pair of one name in a folder.

#include <filesystem>
#include <string>

namespace gui_test {

enum class Release {
  Plain,            // setup forms, no fan control; an image that is no module image
  FanControl,       // the fan-control feature; an image that is no module image
  ModulesWithLogo,  // fan control and a module image with a boot logo
  NoBio,            // the map file alone
  UnknownFormsRevision,
  MapRevision3,
  IncompleteMap,  // no identity record
  ModulesWithoutVariables,  // fan control and a module image without a variable store
};

const char* releaseName(Release release);

// Writes <folder>/<name>.qrn (and .bio unless NoBio); answers the map file.
std::filesystem::path writeRelease(const std::filesystem::path& folder, Release release,
                                   const std::string& name = "release");

}  // namespace gui_test
