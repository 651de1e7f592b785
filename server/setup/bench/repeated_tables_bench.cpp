// A release whose forms export holds one small data table 2,500 to 20,000
// times: the map reader's load (the forms database and the form model), and
// the setup tree built from it. The cost should grow with the copies, no faster.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "server/release/VeltoMapReader.h"
#include "server/setup/bench/ConfigFromMap.h"
#include "testing/TempFile.h"
#include "testing/builders/RepeatedTableRelease.h"

namespace {

void BM_LoadMap(benchmark::State& state) {
  const fixture::TempFile file(fixture::repeatedTableMap(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    CVeltoMapReader reader;
    if (FAILED(reader.Load(file.wide().c_str(), u"eng"))) state.SkipWithError("the release did not load");
  }
  state.counters["map_KiB"] = static_cast<double>(std::filesystem::file_size(file.path())) / 1024.0;
}

void BM_BuildSetupTree(benchmark::State& state) {
  const fixture::TempFile file(fixture::repeatedTableMap(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    if (!configFromMap(file)) state.SkipWithError("the setup tree did not build");
  }
}

}  // namespace

BENCHMARK(BM_LoadMap)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSetupTree)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
