// Writes the seeds of the part-chain fuzz target from the part-file builders:
// a single image, a chain of three, a loop, a foreign name, a name with a
// folder and names with a Latin-1 letter, as "<dir>/bios_file_util_fuzz/<name>".

#include <algorithm>
#include <string>
#include <vector>

#include "PartInput.h"
#include "testing/builders/FuzzSeeds.h"
#include "testing/builders/PartFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes head(Bytes part) {
  part.resize(std::min<std::size_t>(part.size(), fixture::kPartNameOffset + fixture::kPartNameField));
  return part;
}

Bytes later(const std::string& next) { return head(fixture::buildPartFile({.nextPart = next})); }

}  // namespace

int main(int argc, char** argv) {
  return fixture::runFuzzSeeds(argc, argv, [](fixture::FuzzSeeds& seeds) {
    const std::string target = "bios_file_util_fuzz";
    const auto add = [&](const std::string& name, const std::vector<Bytes>& parts) {
      seeds.add(target, name, media_fuzz::joinParts(parts));
    };
    add("single", {head(fixture::firstPartOfPlainRelease(""))});
    add("three", {head(fixture::firstPartOfModuleRelease("rel_2.bio")), later("rel_3.bio"), later("")});
    add("loop",
        {head(fixture::firstPartOfPlainRelease("rel_2.bio")), later("rel_3.bio"), later("rel_2.bio")});
    add("foreign", {head(fixture::firstPartOfPlainRelease("other.bio")), later("")});
    add("folder", {head(fixture::firstPartOfPlainRelease("sub/rel_2.bio")), later("")});
    add("short", {head(fixture::firstPartOfPlainRelease("rel_2.bio")), Bytes(40, 0)});
    // A Latin-1 letter, whose file the folder lookup finds in the other case.
    add("latin", {head(fixture::firstPartOfPlainRelease("rel_\xe9.bio")), later("rel_\xc9x.bio"), later("")});
  });
}
