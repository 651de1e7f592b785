// libFuzzer target: a new workspace opens its record from arbitrary bytes
// (the modules record through the registered engine) and, when it opened,
// saves itself again. Built twice: as the bytes come, and with the engine
// state record that ends the record (its sizes and CRCs) fixed up first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineRegistry.h"
#include "platform/ComPtr.h"
#include "server/workspace/Workspace.h"
#include "testing/RecordStreams.h"
#include "testing/builders/ChecksumFixup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace_fuzz::registerEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (QRN_FUZZ_FIX_CHECKSUMS) fixture::fixUpEngineStatesWithin(bytes, true);
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace))) __builtin_trap();
  CComPtr<IStream> stream = record_streams::streamOver(bytes.data(), bytes.size());
  if (!stream) return 0;
  CWorkspace* const impl = static_cast<CWorkspace*>(workspace.p);
  if (FAILED(impl->Load(stream))) {
    // A failed open keeps nothing of the file.
    if (impl->m_spCmos || impl->m_spFlex || impl->m_bValid) __builtin_trap();
    return 0;
  }
  record_streams::savedRecordOf(workspace);
  return 0;
}
