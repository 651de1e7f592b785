#pragma once
// Independent readers of Windows executables for tests: Debian's python3-pefile
// and wrestool (icoutils). A missing oracle throws, so the test using it fails.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

struct PeOracleResource {
  std::string type;  // "16", or the name as text ("RAW_FILE")
  std::string name;
  unsigned language = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const PeOracleResource&) const = default;
};

struct PeOracleView {
  std::vector<PeOracleResource> resources;  // in directory order
  bool checksumValid = false;               // true also when the file carries no checksum
  std::string warnings;                     // pefile's parser warnings, one a line
};

// The executable as pefile reads it; throws std::runtime_error when pefile
// is missing or refuses the file.
PeOracleView pefileView(const std::filesystem::path& exe);

// One resource extracted raw by wrestool; throws when wrestool is missing or
// finds no such resource.
std::vector<std::uint8_t> wrestoolExtract(const std::filesystem::path& exe, const std::string& type,
                                          const std::string& name, unsigned language);

}  // namespace fixture
