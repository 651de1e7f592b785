// Workspaces over module images of many minimal modules beside the sample
// release's map file, through the server: creating the workspace
// (IServer::NewWorkspace), and opening its saved .qrw file again
// (IServer::OpenWorkspace), at four sizes, so that the growth shows; each
// figure includes dropping the workspace again. The module engine is
// registered in a registry file of the run's own.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Server.h"
#include "testing/TempFile.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/ManyModules.h"
#include "testing/builders/SampleRelease.h"

namespace {

// The releases and their saved workspaces, made once per size, and the registry.
class Releases {
 public:
  Releases() {
    setenv("QRN_REGISTRY_FILE", (folder_ / "registry.qreg").c_str(), 1);
    if (FAILED(CoInitialize(nullptr))) return;
    void* engine = dlopen(std::filesystem::absolute(QRN_ENGINE_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto registerEngine =
        engine ? reinterpret_cast<HRESULT (*)()>(dlsym(engine, "DllRegisterServer")) : nullptr;
    ready_ = registerEngine && registerEngine() == S_OK;
  }

  bool ready() const { return ready_; }

  // The map file of the release with `count` modules.
  CComBSTR mapFile(std::size_t count) {
    const std::string name = "modules" + std::to_string(count);
    if (!written_[count]) {
      fixture::writeReleasePair(folder_, name, fixture::sampleReleaseMap(), fixture::manyModulesImage(count));
      written_[count] = true;
    }
    return CComBSTR((folder_ / (name + ".qrn")).u16string().c_str());
  }

  CComBSTR workspaceFile(std::size_t count) const {
    return CComBSTR((folder_ / ("modules" + std::to_string(count) + ".qrw")).u16string().c_str());
  }

 private:
  fixture::TempFile anchor_{{}, "anchor"};
  std::filesystem::path folder_ = anchor_.path().parent_path();
  std::map<std::size_t, bool> written_;
  bool ready_ = false;
};

Releases& releases() {
  static Releases instance;
  return instance;
}

CComPtr<IServer> newServer() {
  CComPtr<IServer> server;
  if (FAILED(CServer::CreateInstance(&server))) return {};
  return server;
}

CComPtr<IWorkspace> created(IServer* server, const CComBSTR& mapFile) {
  CComPtr<IWorkspace> workspace;
  if (!server || FAILED(server->NewWorkspace(SUB_SYS_MASK_OFFERED, mapFile, &workspace))) return {};
  return workspace;
}

void BM_CreateWorkspace(benchmark::State& state) {
  Releases& r = releases();
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  if (!r.ready()) state.SkipWithError("the engine could not be registered");
  const CComBSTR mapFile = r.ready() ? r.mapFile(count) : CComBSTR();
  for (auto _ : state) {
    if (!r.ready()) break;
    CComPtr<IServer> server = newServer();
    CComPtr<IWorkspace> workspace = created(server, mapFile);
    if (!workspace) state.SkipWithError("the workspace was not created");
    benchmark::DoNotOptimize(workspace.p);
  }
  state.counters["modules"] = static_cast<double>(count);
}

void BM_ReopenWorkspace(benchmark::State& state) {
  Releases& r = releases();
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  CComPtr<IServer> server = r.ready() ? newServer() : CComPtr<IServer>();
  const CComBSTR file = r.workspaceFile(count);
  CComPtr<IWorkspace> workspace = r.ready() ? created(server, r.mapFile(count)) : CComPtr<IWorkspace>();
  if (!workspace || FAILED(server->SaveWorkspace(workspace, file)))
    state.SkipWithError("the workspace was not created and saved");
  if (server) server->CloseWorkspace(workspace);
  workspace.Release();
  for (auto _ : state) {
    if (!server) break;
    CComPtr<IWorkspace> opened;
    if (FAILED(server->OpenWorkspace(file, &opened))) state.SkipWithError("the saved workspace did not open");
    benchmark::DoNotOptimize(opened.p);
    server->CloseWorkspace(opened);
  }
  state.counters["modules"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_CreateWorkspace)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReopenWorkspace)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
