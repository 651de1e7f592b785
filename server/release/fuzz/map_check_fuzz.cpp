// Any bytes as a build map file, checked for its features without a form
// model, beside its whole load: both answer the same code, either way (a
// check that accepts what the load refuses traps as the reverse does), and
// after a success the same features.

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
  if (check != load) __builtin_trap();
  if (SUCCEEDED(load) && !(featuresOf(checked) == featuresOf(loaded))) __builtin_trap();
  return 0;
}
