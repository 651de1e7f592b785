// A workspace over a large release: the 2,000-question setup forms, fan
// control, and a module image with a logo. Measures building the workspace,
// saving it as a .qrw file, opening that again, and the three together, with
// the process's peak resident memory. The module engine is registered in a
// registry file of the run's own.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/TempFile.h"

namespace {

// The release pair, the saved workspace and the registry in one temporary folder.
struct Setting {
  fixture::TempFile anchor{{}, "anchor"};
  std::filesystem::path folder = anchor.path().parent_path();
  CComBSTR mapFile{(folder / "large.qrn").u16string().c_str()};
  CComBSTR workspaceFile{(folder / "large.qrw").u16string().c_str()};
  bool ready = false;

  Setting() {
    setenv("QRN_REGISTRY_FILE", (folder / "registry.qreg").c_str(), 1);
    if (FAILED(CoInitialize(nullptr))) return;
    void* engine = dlopen(std::filesystem::absolute(QRN_ENGINE_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto registerEngine = engine ? reinterpret_cast<HRESULT (*)()>(dlsym(engine, "DllRegisterServer")) : nullptr;
    if (!registerEngine || registerEngine() != S_OK) return;
    fixture::writeReleasePair(folder, "large", fixture::largeReleaseMap(true), fixture::flashReleaseWithLogo());
    ready = true;
  }
};

Setting& setting() {
  static Setting instance;
  return instance;
}

CComPtr<IWorkspace> built(const Setting& s) {
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace)) || FAILED(workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, s.mapFile)))
    return {};
  return workspace;
}

bool saved(IWorkspace* workspace, const Setting& s) {
  return SUCCEEDED(SaveWorkspaceFile(static_cast<CWorkspace*>(workspace), s.workspaceFile));
}

CComPtr<IWorkspace> opened(const Setting& s) {
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace)) ||
      FAILED(LoadWorkspaceFile(static_cast<CWorkspace*>(workspace.p), s.workspaceFile)))
    return {};
  return workspace;
}

void reportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Build(benchmark::State& state) {
  const Setting& s = setting();
  if (!s.ready) state.SkipWithError("the engine or the release could not be set up");
  for (auto _ : state) {
    if (!s.ready) break;
    CComPtr<IWorkspace> workspace = built(s);
    if (!workspace) state.SkipWithError("the workspace did not build");
    benchmark::DoNotOptimize(workspace.p);
  }
  reportPeakMemory(state);
}

void BM_Save(benchmark::State& state) {
  const Setting& s = setting();
  CComPtr<IWorkspace> workspace = s.ready ? built(s) : CComPtr<IWorkspace>();
  if (!workspace) state.SkipWithError("the workspace did not build");
  for (auto _ : state) {
    if (!workspace) break;
    if (!saved(workspace, s)) state.SkipWithError("save failed");
  }
  std::error_code error;
  state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(s.folder / "large.qrw", error)) / 1024.0;
  reportPeakMemory(state);
}

void BM_Open(benchmark::State& state) {
  const Setting& s = setting();
  CComPtr<IWorkspace> workspace = s.ready ? built(s) : CComPtr<IWorkspace>();
  if (!workspace || !saved(workspace, s)) state.SkipWithError("the workspace did not build or save");
  for (auto _ : state) {
    if (!workspace) break;
    CComPtr<IWorkspace> again = opened(s);
    if (!again) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(again.p);
  }
  reportPeakMemory(state);
}

void BM_BuildSaveOpen(benchmark::State& state) {
  const Setting& s = setting();
  if (!s.ready) state.SkipWithError("the engine or the release could not be set up");
  for (auto _ : state) {
    if (!s.ready) break;
    CComPtr<IWorkspace> workspace = built(s);
    CComPtr<IWorkspace> again = workspace && saved(workspace, s) ? opened(s) : CComPtr<IWorkspace>();
    if (!again) state.SkipWithError("build, save or open failed");
    benchmark::DoNotOptimize(again.p);
  }
  reportPeakMemory(state);
}

}  // namespace

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSaveOpen)->Unit(benchmark::kMillisecond);
