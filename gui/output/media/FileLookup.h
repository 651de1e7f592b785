#pragma once
// Finding the files of a media run without regard to case: release folders
// and DOS tools come from systems where names are case-blind, and the stored
// names (upper-cased parts, a lower-cased BIOS path) keep that form.

#include <filesystem>
#include <optional>
#include <string>

namespace qrn::gui {

// Letters compared as the 8-bit code page's upper and lower case of one another.
bool sameNameNoCase(const std::string& a, const std::string& b);

// The entry of `folder` named `name`: the exact name when it exists, else the
// first one (in name order) that differs only in case. `name` must be one
// component; none when nothing matches or the folder cannot be listed.
std::optional<std::filesystem::path> findInFolderNoCase(const std::filesystem::path& folder,
                                                        const std::string& name);

// The existing path that `path` names, each component found as above.
std::optional<std::filesystem::path> findPathNoCase(const std::filesystem::path& path);

// The same, only for a regular file.
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& path);

}  // namespace qrn::gui
