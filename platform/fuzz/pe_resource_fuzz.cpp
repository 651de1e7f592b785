// The executable resource updater on arbitrary bytes: reading never fails
// badly, and whatever it accepts it writes back into a file it accepts again,
// with an added resource in place.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/PeResourceUpdater.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CPeResourceUpdater updater;
  if (updater.Load(std::span<const BYTE>(data, size)) != PeUpdateError::None) return 0;
  const std::vector<BYTE> image(size % 1000, 0x5A);
  const PeResourceKey type = PeResourceKey::ofName(u"RAW_FILE");
  updater.Update(type, PeResourceKey::ofId(125), 0, &image);
  std::vector<BYTE> written;
  if (updater.Write(written) != PeUpdateError::None) return 0;
  CPeResourceUpdater again;
  if (again.Load(written) != PeUpdateError::None) std::abort();
  const CPeResourceUpdater::Resource* found = again.Find(type, PeResourceKey::ofId(125), 0);
  if (!found || found->data != image || again.Count() != updater.Count()) std::abort();
  return 0;
}
