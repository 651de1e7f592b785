// libFuzzer target: arbitrary bytes as a floppy's "autoexec.bat" (none at
// all for empty input), given the call of the batch file as the server adds
// it. The call succeeds, the text afterwards calls the batch file and starts
// with what was there (less a closing Ctrl-Z), and a second call changes
// nothing.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "server/workspace/BatchTexts.h"
#include "server/workspace/Workspace.h"

namespace {

// One floppy folder per fuzzing process, so parallel runs do not share it.
const std::filesystem::path& floppy() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("autoexec_bat_fuzz-" + std::to_string(::getpid()));
  return folder;
}

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) __builtin_trap();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Registered once the path exists, so that the removal runs before the path goes.
  std::filesystem::create_directories(floppy());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(floppy(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = floppy() / "autoexec.bat";
  std::filesystem::remove(file);
  const std::string_view before(reinterpret_cast<const char*>(data), size);
  if (size > 0) {
    std::ofstream out(file, std::ios::binary);
    out.write(before.data(), static_cast<std::streamsize>(size));
    if (!out) __builtin_trap();
  }
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace))) __builtin_trap();
  CComBSTR folder(floppy().u16string().c_str());
  if (workspace->ModifyAutoexecBatFile(folder) != S_OK) __builtin_trap();
  const std::string after = contentsOf(file);
  std::string_view kept = before;
  if (!autoexecCallsBatchFile(before) && kept.ends_with('\x1A')) kept.remove_suffix(1);
  if (!autoexecCallsBatchFile(after) || !std::string_view(after).starts_with(kept)) __builtin_trap();
  if (workspace->ModifyAutoexecBatFile(folder) != S_OK || contentsOf(file) != after) __builtin_trap();
  return 0;
}
