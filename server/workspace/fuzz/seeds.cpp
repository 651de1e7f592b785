// Writes the seeds of the workspace fuzz targets from a workspace holding new
// components: its record as "<dir>/workspace_load_fuzz/<n>.bin", and its saved
// .qrw file as "<dir>/workspace_file_fuzz/<n>.bin". The module engine is not
// needed: the workspace holds no module image.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/PosixFile.h"
#include "server/fancontrol/CoTherm.h"
#include "server/modules/Flex.h"
#include "server/setup/Config.h"
#include "server/smbios/SmbiosList.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/RecordStreams.h"

namespace {

// The workspace's .qrw file as bytes; empty when it cannot be written.
std::vector<std::uint8_t> savedFileOf(CWorkspace* workspace, const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / ("workspace-" + std::to_string(::getpid()) + ".qrw");
  std::vector<BYTE> bytes;
  int error = 0;
  const bool ok = SUCCEEDED(SaveWorkspaceFile(workspace, file.u16string().c_str())) &&
                  readWholeFile(file.string(), bytes, error);
  std::filesystem::remove(file);
  return ok ? std::vector<std::uint8_t>(bytes.begin(), bytes.end()) : std::vector<std::uint8_t>{};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  CComPtr<IWorkspace> workspace;
  CWorkspace::CreateInstance(&workspace);
  CWorkspace* const impl = static_cast<CWorkspace*>(workspace.p);
  CConfig::CreateInstance(&impl->m_spCmos);
  CSmbiosList::CreateInstance(&impl->m_spSmbiosList);
  CCoTherm::CreateInstance(&impl->m_spTherm);
  impl->m_bValid = VARIANT_TRUE;
  impl->m_lSubsystemMask = 0x2E;
  impl->m_bstrBIOSID = u"QRN.86A.0042";
  impl->m_bstrMapFilePath = u"C:\\release\\board.qrn";
  const std::vector<std::vector<std::uint8_t>> records{record_streams::savedRecordOf(workspace)};
  const std::vector<std::vector<std::uint8_t>> files{savedFileOf(impl, argv[1])};
  if (records[0].empty() || files[0].empty()) return 1;
  return record_streams::writeSeeds(argv[1], "workspace_load_fuzz", records) &&
                 record_streams::writeSeeds(argv[1], "workspace_file_fuzz", files)
             ? 0
             : 1;
}
