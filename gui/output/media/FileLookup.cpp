/*
 * Resolves names to existing entries while ignoring letter case. Names are folded to a common form
 * for comparing; findInFolderNoCase tries the exact name and then scans the folder, findPathNoCase
 * repeats that for each component from the root down, and findFileNoCase adds the regular-file
 * test.
 */
#include "gui/output/media/FileLookup.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace qrn::gui {
namespace {

// ASCII and Latin-1 letters (UTF-8 bytes of other characters compare as they are).
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::u32string folded(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Two-byte UTF-8 sequences of U+00C0..U+00DE (but the multiplication sign) fold to U+00E0..U+00FE.
    if ((byte == 0xC3) && i + 1 < text.size()) {
      // A capital E acute is C3 89: 0xC0 + 0x09 gives 0xC9, folded to 0xE9, which is also what the
      // small letter's C3 A9 gives.
      char32_t code = 0xC0 + (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      if (code >= 0xC0 && code <= 0xDE && code != 0xD7) code += 0x20;
      out.push_back(code);
      ++i;
      continue;
    }
    out.push_back(static_cast<char32_t>(static_cast<unsigned char>(foldAscii(text[i]))));
  }
  return out;
}

}  // namespace

bool sameNameNoCase(const std::string& a, const std::string& b) { return folded(a) == folded(b); }

std::optional<std::filesystem::path> findInFolderNoCase(const std::filesystem::path& folder,
                                                        const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    if (name.empty()) return std::nullopt;
    return folder / name;
  }
  std::error_code error;
  const std::filesystem::path exact = folder / name;
  // symlink_status does not follow links, so a dangling link with the exact name counts as found
  // here.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
  std::vector<std::string> matches;
  std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
  if (error) return std::nullopt;
  const std::u32string wanted = folded(name);
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string entry = it->path().filename().string();
    if (folded(entry) == wanted) matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is unspecified, so the smallest name wins: for bios.rom, BIOS.ROM is taken
  // before Bios.rom.
  return folder / *std::min_element(matches.begin(), matches.end());
}

std::optional<std::filesystem::path> findPathNoCase(const std::filesystem::path& path) {
  // Empty for a relative path; findInFolderNoCase then lists the current folder.
  std::filesystem::path found = path.root_path();
  for (const auto& component : path.relative_path()) {
    if (component.empty()) continue;  // a trailing separator
    auto next = findInFolderNoCase(found, component.string());
    if (!next) return std::nullopt;
    found = std::move(*next);
  }
  std::error_code error;
  // The steps above accept dangling links and do not check "." or "..", so the whole path is
  // tested once more.
  if (!std::filesystem::exists(found, error)) return std::nullopt;
  return found;
}

std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& path) {
  auto found = findPathNoCase(path);
  std::error_code error;
  if (!found || !std::filesystem::is_regular_file(*found, error)) return std::nullopt;
  return found;
}

}  // namespace qrn::gui
