// Any bytes as a legacy map file, and every string of its string table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/release/MapFile.h"
#include "testing/TempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fixture::TempFile file(std::vector<std::uint8_t>(data, data + size), "release.map");
  CMapFile map;
  if (FAILED(map.Load(file.wide().c_str()))) return 0;
  const CBIOSStringUs* strings = nullptr;
  if (SUCCEEDED(map.GetBIOSStringUs(&strings))) {
    std::u16string text;
    for (WORD index = 0; index < 64; ++index) strings->GetString(index, &text);
    strings->GetString(0x7FFF, &text);
    strings->GetString(0xFFFF, &text);
  }
  return 0;
}
