// Feeds arbitrary bytes to the map reader as a map file. The first corpus
// folder on the command line is seeded with builder-made releases, so the
// fuzzer starts from well-formed records instead of finding the GUIDs itself.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/release/VeltoMapReader.h"
#include "testing/builders/RealisticRelease.h"
#include "testing/builders/TempFile.h"

namespace {
void writeSeed(const std::filesystem::path& folder, const char* name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = (*argv)[i];
    std::error_code error;
    if (arg.starts_with("-") || !std::filesystem::is_directory(arg, error)) continue;
    fixture::RealisticRelease release;
    writeSeed(arg, "seed-realistic.qrn", release.bytes());
    release.withVariableNames = false;
    release.withExcludedCodes = false;
    writeSeed(arg, "seed-plain.qrn", release.bytes());
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fixture::TempFile file(std::vector<std::uint8_t>(data, data + size));
  CVeltoMapReader reader;
  reader.Load(file.wide().c_str(), u"eng");
  VARIANT_BOOL valid = 0;
  CVeltoMapReader::IsValidMapFile(file.wide().c_str(), &valid);
  DWORD version = 0;
  CVeltoMapReader::GetMapFileVersion(file.wide().c_str(), &version);
  return 0;
}
