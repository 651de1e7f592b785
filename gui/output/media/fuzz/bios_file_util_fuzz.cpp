// The part-chain reader over parts held in the input (PartInput.h): first
// through a reader function, then from files, over a scratch folder holding
// the parts under the names the chain asked for, letters in lower case, so
// that the folder lookup must find them without regard to case. Both runs
// must end alike and list the same names.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "PartInput.h"
#include "gui/output/media/BiosFileUtil.h"
#include "gui/output/media/FileLookup.h"
#include "platform/DosFileName.h"
#include "platform/TextCodec.h"

namespace {

using qrn::gui::BiosFileUtil;

constexpr char kFirstPart[] = "rel.bio";

// One folder per fuzzing process, so parallel runs do not share it.
const std::filesystem::path& scratch() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bios_file_util_fuzz-" + std::to_string(::getpid()));
  return folder;
}

std::string lowerAscii(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return name;
}

// The parts as files: the first as kFirstPart, the n-th name asked as the
// n-th part. False when a name cannot be a file here (too long, say) or two
// names would be one file (8-bit names the file system's text cannot tell apart).
bool writeFolder(const std::vector<std::vector<std::uint8_t>>& parts, const std::vector<std::string>& asked) {
  std::error_code error;
  std::filesystem::remove_all(scratch(), error);
  std::filesystem::create_directories(scratch());
  std::vector<std::string> written;
  for (std::size_t i = 0; i < asked.size() && i < parts.size(); ++i) {
    const std::string name = i == 0 ? asked[i] : lowerAscii(utf16ToUtf8(ansiToUtf16(asked[i])));
    if (std::any_of(written.begin(), written.end(),
                    [&](const std::string& other) { return qrn::gui::sameNameNoCase(other, name); }))
      return false;
    written.push_back(name);
    std::ofstream out(scratch() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(parts[i].data()), static_cast<std::streamsize>(parts[i].size()));
    if (!out) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Registered once the path exists, so that the removal runs before the path goes.
  scratch();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = media_fuzz::splitParts({data, size});
  std::map<std::string, std::size_t> byName;
  std::vector<std::string> asked;
  BiosFileUtil chain;
  const HRESULT inMemory = chain.ReadPartChain(
      kFirstPart, [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        const auto [it, added] = byName.emplace(name, byName.size());
        if (added) asked.push_back(name);
        if (it->second >= parts.size()) return std::nullopt;
        const auto& part = parts[it->second];
        // The reader gets at most the bytes its fields need, as from a file.
        return std::vector<std::uint8_t>(
            part.begin(),
            part.begin() + static_cast<std::ptrdiff_t>(std::min(part.size(), BiosFileUtil::kHeadBytes)));
      });
  if (chain.partCount() >= BiosFileUtil::kMaxParts) __builtin_trap();
  // Whatever a part names, a name the medium takes is a short ASCII 8.3 name.
  for (const std::string& name : chain.partNames()) {
    const std::u16string text = ansiToUtf16(name);
    if (isDosFileName(text) && (text.size() > 12 || std::any_of(text.begin(), text.end(), [](char16_t c) {
                                  return c < 0x21 || c > 0x7E;
                                })))
      __builtin_trap();
  }

  if (!writeFolder(parts, asked)) return 0;
  BiosFileUtil files;
  const HRESULT fromFiles = files.ReadPartChain(scratch() / kFirstPart);
  if (fromFiles != inMemory || files.chainEnd() != chain.chainEnd() || files.partNames() != chain.partNames())
    __builtin_trap();
  return 0;
}
