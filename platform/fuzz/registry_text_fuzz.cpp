// Any bytes as the registry file's text. A text that parses must write back
// to a text that parses to the same tree: nothing read is ever changed by
// writing it again. Built twice: as the bytes come, and with the end line's
// byte count and CRC fixed up first, so that mutated lines reach the parser.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/RegistryText.h"
#include "testing/builders/ChecksumFixup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (QRN_FUZZ_FIX_CHECKSUMS) text = fixture::fixUpRegistryText(text);
  const std::unique_ptr<RegistryKeyNode> tree = RegistryFromText(text);
  if (!tree) return 0;
  const std::string written = RegistryToText(*tree);
  const std::unique_ptr<RegistryKeyNode> again = RegistryFromText(written);
  if (!again || RegistryToText(*again) != written) __builtin_trap();
  return 0;
}
