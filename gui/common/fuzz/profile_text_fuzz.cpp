// Any bytes as the profile's file: what is read, written and read again is
// what was read the first time.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui/common/ProfileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qrn::gui;
  const ProfileValues read = readProfileText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (readProfileText(profileText(read)) != read) std::abort();
  return 0;
}
