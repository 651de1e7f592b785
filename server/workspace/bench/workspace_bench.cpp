// A workspace over a large release: the 2,000-question setup forms, fan
// control, and a module image with a logo. Measures building the workspace,
// saving it as a .qrw file, opening that again, and the three together, with
// the process's peak resident memory. The module engine is registered in a
// registry file of the run's own.
//
// A release read as a user creates a workspace from it: the create
// dialog's two questions, the new workspace and its first save, through the
// server, over a 23,000-question release (a 2 MB map file) and over a 16 MB
// flash image.
//
// The cost of a setup choice: the same three over releases of full-range
// numeric questions (65,536 choices each), run one size per process for its
// peak, and the refusal of a release over the choice limit.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "server/release/ReleaseLimits.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Server.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/TempFile.h"
#include "testing/builders/FlashImageBuilder.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/NumericRelease.h"

namespace {

// The module engine, registered once in a registry file of the run's own.
struct Engine {
  fixture::TempFile anchor{{}, "anchor"};
  bool ready = false;

  Engine() {
    setenv("QRN_REGISTRY_FILE", (anchor.path().parent_path() / "registry.qreg").c_str(), 1);
    if (FAILED(CoInitialize(nullptr))) return;
    void* engine = dlopen(std::filesystem::absolute(QRN_ENGINE_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto registerEngine =
        engine ? reinterpret_cast<HRESULT (*)()>(dlsym(engine, "DllRegisterServer")) : nullptr;
    ready = registerEngine && registerEngine() == S_OK;
  }
};

const Engine& engine() {
  static Engine instance;
  return instance;
}

// A release pair and its saved workspace in the engine's temporary folder.
struct Setting {
  std::filesystem::path folder = engine().anchor.path().parent_path();
  std::string name;
  CComBSTR mapFile{(folder / (name + ".qrn")).u16string().c_str()};
  CComBSTR workspaceFile{(folder / (name + ".qrw")).u16string().c_str()};
  bool ready = false;

  // The name comes before the paths made from it.
  Setting(std::string releaseName, const std::vector<std::uint8_t>& map,
          const std::vector<std::uint8_t>& image = fixture::flashReleaseWithLogo())
      : name(std::move(releaseName)) {
    if (!engine().ready) return;
    fixture::writeReleasePair(folder, name, map, image);
    ready = true;
  }
};

Setting& setting() {
  static Setting instance("large", fixture::largeReleaseMap(true));
  return instance;
}

CComPtr<IWorkspace> built(const Setting& s) {
  CComPtr<IWorkspace> workspace;
  if (FAILED(CWorkspace::CreateInstance(&workspace)) ||
      FAILED(workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, s.mapFile)))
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
  state.counters["file_KiB"] =
      static_cast<double>(std::filesystem::file_size(s.folder / "large.qrw", error)) / 1024.0;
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

// The state's iterations, each building, saving and opening a workspace over the release.
void buildSaveOpen(benchmark::State& state, const Setting& s) {
  if (!s.ready) state.SkipWithError("the engine or the release could not be set up");
  for (auto _ : state) {
    if (!s.ready) break;
    CComPtr<IWorkspace> workspace = built(s);
    CComPtr<IWorkspace> again = workspace && saved(workspace, s) ? opened(s) : CComPtr<IWorkspace>();
    if (!again) state.SkipWithError("build, save or open failed");
    benchmark::DoNotOptimize(again.p);
  }
}

void BM_BuildSaveOpen(benchmark::State& state) {
  buildSaveOpen(state, setting());
  reportPeakMemory(state);
}

// The module release with its fixed firmware grown to fill a 16 MB image.
std::vector<std::uint8_t> sixteenMegabyteImage() {
  fixture::FlashImageSpec spec = fixture::flashReleaseWithLogoSpec();
  spec.fixedSize = 15u << 20;
  spec.capacity = 32u << 20;
  return fixture::buildFlashImage(spec);
}

// 0: the 23,000-question release beside the module image with a logo;
// 1: the 2,000-question release beside the 16 MB image.
const Setting& releaseToCreate(std::int64_t which) {
  static const Setting manyQuestions("questions23000", fixture::largeReleaseMap(true, 23000));
  static const Setting largeImage("image16mb", fixture::largeReleaseMap(true), sixteenMegabyteImage());
  return which == 0 ? manyQuestions : largeImage;
}

// What creating a workspace asks of the server: the create dialog's two
// questions about the release, the workspace with every component they
// allow, its first save, and its close.
void BM_CreateAndSave(benchmark::State& state) {
  const Setting& s = releaseToCreate(state.range(0));
  if (!s.ready) state.SkipWithError("the engine or the release could not be set up");
  for (auto _ : state) {
    if (!s.ready) break;
    CComPtr<IServer> server;
    VARIANT_BOOL modules = VARIANT_FALSE, fanControl = VARIANT_FALSE;
    if (FAILED(CServer::CreateInstance(&server)) || FAILED(server->IsFlexBios(s.mapFile, &modules)) ||
        FAILED(server->IsZephraneBIOS(s.mapFile, &fanControl)) || !modules || !fanControl) {
      state.SkipWithError("the release's questions were not answered as expected");
      break;
    }
    CComPtr<IWorkspace> workspace;
    if (FAILED(server->NewWorkspace(SUB_SYS_MASK_OFFERED, s.mapFile, &workspace)) ||
        FAILED(server->SaveWorkspace(workspace, s.workspaceFile))) {
      state.SkipWithError("the workspace was not created and saved");
      break;
    }
    server->CloseWorkspace(workspace);
  }
  std::error_code error;
  state.counters["map_MiB"] =
      static_cast<double>(std::filesystem::file_size(s.folder / (s.name + ".qrn"), error)) /
      (1024.0 * 1024.0);
  state.counters["image_MiB"] =
      static_cast<double>(std::filesystem::file_size(s.folder / (s.name + ".bio"), error)) /
      (1024.0 * 1024.0);
  reportPeakMemory(state);
}

// The resident bytes of the process now.
double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Build, save and open over `questions` full-range numeric questions; the
// peak's growth over what the process held before, per choice.
void BM_ChoicesBuildSaveOpen(benchmark::State& state) {
  const fixture::NumericRelease release{static_cast<int>(state.range(0))};
  const Setting s("numeric" + std::to_string(state.range(0)), release.map());
  const double before = residentBytes();
  buildSaveOpen(state, s);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto choices = static_cast<double>(release.choices());
  state.counters["choices"] = choices;
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["peak_growth_B_per_choice"] =
      (static_cast<double>(usage.ru_maxrss) * 1024.0 - before) / choices;
  state.counters["cpu_time_per_choice"] =
      benchmark::Counter(choices * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::error_code error;
  state.counters["file_MiB"] =
      static_cast<double>(std::filesystem::file_size(s.folder / (s.name + ".qrw"), error)) /
      (1024.0 * 1024.0);
}

// A 44 KB release of 2,000 full-range questions, 131 million choices asked for.
void BM_RefuseTooManyChoices(benchmark::State& state) {
  const Setting s("toomany", fixture::NumericRelease{2000}.map());
  if (!s.ready) state.SkipWithError("the engine or the release could not be set up");
  for (auto _ : state) {
    if (!s.ready) break;
    CComPtr<IWorkspace> workspace;
    if (FAILED(CWorkspace::CreateInstance(&workspace)) ||
        workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, s.mapFile) != QRN_E_TOO_MANY_CHOICES)
      state.SkipWithError("the release was not refused for its choices");
  }
  reportPeakMemory(state);
}

}  // namespace

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSaveOpen)->Unit(benchmark::kMillisecond);
// 0: 23,000 questions; 1: the 16 MB image.
BENCHMARK(BM_CreateAndSave)->Arg(0)->Arg(1)->MinWarmUpTime(1)->Unit(benchmark::kMillisecond);
// 10, 20 and 30 full-range questions (655,360 to 1,966,080 choices, the last
// just under the limit of 2,000,000).
BENCHMARK(BM_ChoicesBuildSaveOpen)->Arg(10)->Arg(20)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseTooManyChoices)->Unit(benchmark::kMillisecond);
