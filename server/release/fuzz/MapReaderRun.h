#pragma once
// One fuzz input through the map reader as a whole file: the probes, the load
// and the counts the setup tree builder asks for.

#include <cstdint>
#include <vector>

#include "server/release/VeltoMapReader.h"
#include "testing/TempFile.h"

inline void runMapReader(const std::vector<std::uint8_t>& bytes) {
  const fixture::TempFile file(bytes);
  CVeltoMapReader reader;
  if (SUCCEEDED(reader.Load(file.wide().c_str(), u"eng"))) {
    reader.GetHideableCount();
    reader.GetLockableCount();
    reader.GetVariablePackCount();
  }
  VARIANT_BOOL valid = 0;
  CVeltoMapReader::IsValidMapFile(file.wide().c_str(), &valid);
  DWORD version = 0;
  CVeltoMapReader::GetMapFileVersion(file.wide().c_str(), &version);
}
