// The setup tree of a large release: 2,000 questions, 200 of them numeric
// with 256 values each, in forms nested four deep. Measures the build from
// the map file, saving the tree, and loading it back, with the process's
// peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <vector>

#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "server/setup/Config.h"
#include "server/setup/bench/ConfigFromMap.h"
#include "testing/TempFile.h"
#include "testing/builders/LargeRelease.h"

namespace {

const std::vector<std::uint8_t>& releaseBytes() {
  static const std::vector<std::uint8_t> bytes = fixture::largeReleaseMap();
  return bytes;
}

CComPtr<IStream> savedConfig(ICmos* config) {
  CComPtr<IStream> stream;
  CComPtr<IPersistStreamInit> persist;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(config->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist))) ||
      FAILED(persist->Save(stream, TRUE)))
    return {};
  return stream;
}

void reportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildFromMap(benchmark::State& state) {
  const fixture::TempFile file(releaseBytes());
  for (auto _ : state) {
    CComPtr<ICmos> config = configFromMap(file);
    if (!config) state.SkipWithError("the large release did not build");
    benchmark::DoNotOptimize(config.p);
  }
  reportPeakMemory(state);
}

void BM_Save(benchmark::State& state) {
  const fixture::TempFile file(releaseBytes());
  CComPtr<ICmos> config = configFromMap(file);
  if (!config) state.SkipWithError("the large release did not build");
  std::size_t bytes = 0;
  for (auto _ : state) {
    CComPtr<IStream> stream = config ? savedConfig(config) : CComPtr<IStream>();
    if (!stream) state.SkipWithError("save failed");
    ULARGE_INTEGER end{};
    if (stream) stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end);
    bytes = static_cast<std::size_t>(end.QuadPart);
  }
  state.counters["record_KiB"] = static_cast<double>(bytes) / 1024.0;
  reportPeakMemory(state);
}

void BM_Load(benchmark::State& state) {
  const fixture::TempFile file(releaseBytes());
  CComPtr<ICmos> config = configFromMap(file);
  CComPtr<IStream> stream = config ? savedConfig(config) : CComPtr<IStream>();
  if (!stream) state.SkipWithError("the large release did not build or save");
  for (auto _ : state) {
    if (!stream) break;
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    CComPtr<ICmos> loaded;
    CComPtr<IPersistStreamInit> persist;
    CConfig::CreateInstance(&loaded);
    loaded->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist));
    if (FAILED(persist->Load(stream))) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.p);
  }
  reportPeakMemory(state);
}

}  // namespace

BENCHMARK(BM_BuildFromMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
