// Feeds arbitrary bytes to the map reader as a map file.

#include <cstdint>
#include <vector>

#include "server/release/VeltoMapReader.h"
#include "testing/builders/TempFile.h"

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
