// libFuzzer target: arbitrary bytes as a .qrw file, opened as the server
// opens one (compound file, stream "qRNData", workspace record) and, when it
// opened, saved again as a file.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ComPtr.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"

namespace {

// One file per fuzzing process, so parallel runs do not share it.
const std::filesystem::path& inputPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("workspace_file_fuzz-" + std::to_string(::getpid()) + ".qrw");
  return path;
}

const std::filesystem::path& savedPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("workspace_file_fuzz-" + std::to_string(::getpid()) + "-saved.qrw");
  return path;
}

}  // namespace

// A module record looks for the engine in the registry: an empty one of this
// run's own, never the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path registry =
      std::filesystem::temp_directory_path() / ("workspace_file_fuzz-" + std::to_string(::getpid()) + ".registry");
  setenv("QRN_REGISTRY_FILE", registry.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) __builtin_trap();
  }
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace))) __builtin_trap();
  CWorkspace* const impl = static_cast<CWorkspace*>(workspace.p);
  const std::u16string input = inputPath().u16string();
  if (FAILED(LoadWorkspaceFile(impl, input.c_str()))) {
    // A failed open keeps nothing of the file.
    if (impl->m_spCmos || impl->m_spFlex || impl->m_bValid) __builtin_trap();
  } else {
    // What opened and saves again (a module record needs the engine, which
    // this run lacks) opens again.
    const std::u16string saved = savedPath().u16string();
    if (SUCCEEDED(SaveWorkspaceFile(impl, saved.c_str()))) {
      CComPtr<IWorkspace> again;
      if (FAILED(CWorkspace::CreateInstance(&again))) __builtin_trap();
      if (FAILED(LoadWorkspaceFile(static_cast<CWorkspace*>(again.p), saved.c_str()))) __builtin_trap();
    }
    std::remove(savedPath().c_str());
  }
  std::remove(inputPath().c_str());
  return 0;
}
