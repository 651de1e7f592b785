// libFuzzer target: arbitrary bytes as a .qrw file, opened as the server
// opens one (compound file, stream "qRNData", workspace record, the modules
// record through the registered engine) and, when it opened, saved again as a
// file. Built twice: as the bytes come, and with every engine state record
// in the file (its sizes and CRCs) fixed up first.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineRegistry.h"
#include "platform/ComPtr.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/builders/ChecksumFixup.h"

namespace {

// One file per fuzzing process, so parallel runs do not share it.
const std::filesystem::path& inputPath() {
  static const std::filesystem::path path = workspace_fuzz::registryFolder() / "input.qrw";
  return path;
}

const std::filesystem::path& savedPath() {
  static const std::filesystem::path path = workspace_fuzz::registryFolder() / "saved.qrw";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace_fuzz::registerEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::vector<std::uint8_t> bytes(data, data + size);
    // In a file the record lies in sectors with more after it: each record keeps its stored length.
    if (QRN_FUZZ_FIX_CHECKSUMS) fixture::fixUpEngineStatesWithin(bytes, false);
    std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
    // What opened and saves again opens again.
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
