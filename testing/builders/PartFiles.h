#pragma once
// Flash images split over part files: a first part (a module image or a
// plain one) whose chain fields name the next part, later parts that carry
// only the chain fields, and the broken chains a reader must refuse.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

inline constexpr std::size_t kPartLastOffset = 0x59;
inline constexpr std::size_t kPartNameOffset = 0x60;
inline constexpr std::size_t kPartNameField = 260;
inline constexpr std::uint8_t kPartIsLast = 0xFF;

struct PartFileSpec {
  // Empty: this is the last part.
  std::string nextPart;
  // The whole file; at least the header (0x200 bytes) unless cut below.
  std::size_t size = 0x200;
  // Keep only the first bytes (to cut the file inside its chain fields).
  std::size_t truncateTo = SIZE_MAX;
};

// A later part: a fill pattern with the chain fields set.
std::vector<std::uint8_t> buildPartFile(const PartFileSpec& spec);

// The first part of a module release (the engine's format, the logo release's modules)
// or of a plain release, naming `nextPart`.
std::vector<std::uint8_t> firstPartOfModuleRelease(const std::string& nextPart);
std::vector<std::uint8_t> firstPartOfPlainRelease(const std::string& nextPart);

// The broken chains, by what is wrong with them.
enum class BrokenChain {
  ForeignName,   // the second part's name lacks the first part's base name
  MissingPart,   // the named second part is not there
  Loop,          // the third part names the second again
  SlashInName,   // the next name holds a folder
  ShortFile,     // the second part is shorter than its last-part byte
  NameCutByEnd,  // the second part ends inside its next-name field
  TooManyParts,  // 256 parts in all
};

// Writes `<first>` (its bytes as given, naming laterParts[0]) and the parts
// after it in `folder`, each naming the next, the last one marked last.
void writePartChain(const std::filesystem::path& folder, const std::string& first,
                    const std::vector<std::uint8_t>& firstPart, const std::vector<std::string>& laterParts);
// A broken chain that starts at "<folder>/rel.bio"; answers the first part's path.
std::filesystem::path writeBrokenChain(const std::filesystem::path& folder, BrokenChain kind);

}  // namespace fixture
