// qrn-sample-workspace: makes a workspace from a release through the
// registered server, with every component the release supports.
//   qrn-sample-workspace <release.qrn> <workspace.qrw>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "server/typelib/QrnSEServer.h"
#include "tools/common/CommandLine.h"

namespace {

// Going through path converts the narrow text to the UTF-16 that a BSTR holds.
CComBSTR bstrOf(const std::string& text) { return CComBSTR(std::filesystem::path(text).u16string()); }

int make(const CComBSTR& map, const CComBSTR& file) {
  CComPtr<IServer> server;
  if (FAILED(server.CoCreateInstance(CLSID_Server))) {
    std::fprintf(stderr, "qrn-sample-workspace: the server is not registered\n");
    return 3;
  }
  // Starting from 0 means a mask that its getter leaves unwritten adds no bits below.
  LONG cmos = 0, smbios = 0, envctl = 0, flex = 0;
  server->get_SUB_SYS_MASK_CMOS(&cmos);
  server->get_SUB_SYS_MASK_SMBIOS(&smbios);
  server->get_SUB_SYS_MASK_ENVCTL(&envctl);
  server->get_SUB_SYS_MASK_FLEX(&flex);
  VARIANT_BOOL modules = VARIANT_FALSE, fanControl = VARIANT_FALSE;
  server->IsFlexBios(map, &modules);
  server->IsZephraneBIOS(map, &fanControl);
  // The first two masks always go in, the others only when the release answers for them: with
  // modules true and fanControl false the mask is cmos | smbios | flex.
  const LONG mask = cmos | smbios | (fanControl ? envctl : 0) | (modules ? flex : 0);
  CComPtr<IWorkspace> workspace;
  HRESULT hr = server->NewWorkspace(mask, map, &workspace);
  // Saving runs only on a workspace that was made, and its result replaces hr, so a failure of
  // either step ends in 4.
  if (SUCCEEDED(hr) && workspace) hr = server->SaveWorkspace(workspace, file);
  // Closing comes after the save, whether or not that succeeded, and leaves hr alone.
  if (workspace) server->CloseWorkspace(workspace);
  if (FAILED(hr) || !workspace) {
    std::fprintf(stderr, "qrn-sample-workspace: the server refused the release (0x%08X)\n",
                 static_cast<unsigned>(hr));
    return 4;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ToolSyntax syntax{"qrn-sample-workspace", "<release.qrn> <workspace.qrw>", {}, 2, 2};
  ToolArguments arguments;
  if (const auto exitCode = readToolArguments(argc, argv, syntax, arguments)) return *exitCode;
  const std::string& release = arguments.operands[0];
  const std::string& workspace = arguments.operands[1];
  if (FAILED(CoInitialize(nullptr))) return 3;
  // The interface pointers are locals of make, so they are released when it returns, before
  // CoUninitialize ends COM on this thread.
  const int result = make(bstrOf(release), bstrOf(workspace));
  CoUninitialize();
  if (result == 0) std::printf("wrote %s\n", workspace.c_str());
  return result;
}
