// Any bytes as a build map file, checked for its features without a form
// model: a file the load accepts, the check accepts with the same answers;
// a file the check refuses, the load refuses with the same code.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/release/VeltoMapReader.h"
#include "testing/TempFile.h"

namespace {

struct Features {
  LONG lists = 0, thermal = 0, compatibility = 0;
  bool operator==(const Features&) const = default;
};

Features featuresOf(const CVeltoMapReader& reader) {
  Features features;
  features.lists = reader.HasGuidLists();
  if (FAILED(reader.HasThermalGuid(&features.thermal)) ||
      FAILED(reader.HasCompatibilityGuid(&features.compatibility)))
    __builtin_trap();
  return features;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fixture::TempFile file(std::vector<std::uint8_t>(data, data + size));
  CVeltoMapReader checked, loaded;
  const HRESULT check = checked.CheckRelease(file.wide().c_str(), u"eng");
  const HRESULT load = loaded.Load(file.wide().c_str(), u"eng");
  if (checked.IsLoaded() || checked.GetGroupList()) __builtin_trap();
  if (FAILED(check) && load != check) __builtin_trap();
  if (SUCCEEDED(load) && (check != load || !(featuresOf(checked) == featuresOf(loaded)))) __builtin_trap();
  return 0;
}
