// The part-chain reader over parts held in the input (PartInput.h).
#include <map>
#include <string>

#include "PartInput.h"
#include "gui/output/media/BiosFileUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = media_fuzz::splitParts({data, size});
  std::map<std::string, std::size_t> byName;
  qrn::gui::BiosFileUtil chain;
  chain.ReadPartChain("rel.bio", [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    const auto [it, added] = byName.emplace(name, byName.size());
    if (it->second >= parts.size()) return std::nullopt;
    const auto& part = parts[it->second];
    // The reader gets at most the bytes its fields need, as from a file.
    return std::vector<std::uint8_t>(
        part.begin(), part.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(part.size(), qrn::gui::BiosFileUtil::kHeadBytes)));
  });
  if (chain.partCount() >= qrn::gui::BiosFileUtil::kMaxParts) __builtin_trap();
  return 0;
}
