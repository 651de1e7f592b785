// Writes the seeds of the workspace fuzz targets: the record and the saved
// .qrw file of a workspace holding new components, of the sample release's
// workspace with every component (the modules through the registered
// engine), and of a workspace over an image of many modules, as
// "<dir>/workspace_load_fuzz/<n>.bin" and "<dir>/workspace_file_fuzz/<n>.bin"; and "autoexec.bat" texts as
// "<dir>/autoexec_bat_fuzz/<n>.bin".

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineRegistry.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/files/PosixFile.h"
#include "server/fancontrol/CoTherm.h"
#include "server/modules/Flex.h"
#include "server/setup/Config.h"
#include "server/smbios/SmbiosList.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/RecordStreams.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/ManyModules.h"
#include "testing/builders/SampleRelease.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The workspace's .qrw file as bytes; empty when it cannot be written.
Bytes savedFileOf(CWorkspace* workspace) {
  const std::filesystem::path file = workspace_fuzz::registryFolder() / "seed.qrw";
  std::vector<BYTE> bytes;
  int error = 0;
  const bool ok = SUCCEEDED(SaveWorkspaceFile(workspace, file.u16string().c_str())) &&
                  readWholeFile(file.string(), bytes, error);
  std::filesystem::remove(file);
  return ok ? Bytes(bytes.begin(), bytes.end()) : Bytes{};
}

// A workspace holding new components and no modules.
CComPtr<IWorkspace> newComponents() {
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
  return workspace;
}

// The workspace with every component the release offers; null when it cannot be made.
CComPtr<IWorkspace> workspaceOver(const std::filesystem::path& mapFile) {
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace)) ||
      FAILED(workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, CComBSTR(mapFile.u16string().c_str()))))
    return {};
  return workspace;
}

CComPtr<IWorkspace> sampleWorkspace() {
  const std::filesystem::path release = workspace_fuzz::registryFolder() / "release";
  fixture::writeSampleRelease(release);
  return workspaceOver(release / (std::string(fixture::kSampleReleaseName) + ".qrn"));
}

// The sample release's map file beside an image of many minimal modules:
// long module lists once cost time quadratic in their length.
CComPtr<IWorkspace> manyModulesWorkspace() {
  const std::filesystem::path release = workspace_fuzz::registryFolder() / "many";
  fixture::writeReleasePair(release, "many", fixture::sampleReleaseMap(),
                            fixture::manyModulesImage(fixture::kSeedModuleCount));
  return workspaceOver(release / "many.qrn");
}

const std::vector<std::string> kAutoexecTexts = {
    "@echo off\r\nPATH A:\\;A:\\DOS\r\nCALL QRN.BAT\r\n",      // the call in capitals: left as it is
    "REM call qrn.bat\r\nECHO :: qrn.bat\r\n",                 // remarks only: the call is added
    "@echo off\nlh mouse.com\n\x1A",                           // LF ends and a closing Ctrl-Z
    "SET TEMP=A:\\" + std::string(120, 'X') + " qrn.bat\r\n",  // a line longer than 99 characters
    "",                                                        // no file: created with the call
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  workspace_fuzz::registerEngine();
  std::vector<Bytes> records, files;
  for (const CComPtr<IWorkspace>& workspace : {newComponents(), sampleWorkspace(), manyModulesWorkspace()}) {
    if (!workspace) {
      std::fprintf(stderr, "%s: a release's workspace cannot be made\n", argv[0]);
      return 1;
    }
    records.push_back(record_streams::savedRecordOf(workspace));
    files.push_back(savedFileOf(static_cast<CWorkspace*>(workspace.p)));
    if (records.back().empty() || files.back().empty()) return 1;
  }
  std::vector<Bytes> autoexecs;
  for (const std::string& text : kAutoexecTexts) autoexecs.emplace_back(text.begin(), text.end());
  return record_streams::writeSeeds(argv[1], "workspace_load_fuzz", records) &&
                 record_streams::writeSeeds(argv[1], "workspace_file_fuzz", files) &&
                 record_streams::writeSeeds(argv[1], "autoexec_bat_fuzz", autoexecs)
             ? 0
             : 1;
}
