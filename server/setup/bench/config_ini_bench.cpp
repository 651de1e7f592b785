// The setup variables written as INI keys, over releases of 8,000 to 64,000
// questions that each keep their value in a byte of one variable: each
// variable's data and mask go out as one key per 32 bytes, so the keys grow
// with the questions and the writer's cost per key shows as the growth.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ComPtr.h"
#include "server/ini/QuarnexParser.h"
#include "server/setup/Config.h"
#include "server/setup/bench/ConfigFromMap.h"
#include "testing/TempFile.h"
#include "testing/builders/OneGroupRelease.h"

namespace {

CComPtr<ICmos> configOf(int questions) {
  fixture::OneGroupRelease release;
  release.questions = questions;
  release.choices = {u"Disabled", u"Enabled"};
  return configFromMap(fixture::TempFile(release.map()));
}

void BM_WriteIni(benchmark::State& state) {
  const CComPtr<ICmos> config = configOf(static_cast<int>(state.range(0)));
  if (!config) state.SkipWithError("the release did not build");
  const fixture::TempFile target({}, "settings.ini");
  ULONGLONG bytes = 0;
  for (auto _ : state) {
    if (!config) break;
    CQuarnexParser parser;
    int status = 0;
    if (!parser.OpenIniFile(target.path().c_str(), &status) ||
        FAILED(static_cast<CConfig*>(config.p)->WriteIni(&parser)) || !parser.NeededBytes(&bytes, &status))
      state.SkipWithError("the INI text was not written");
  }
  state.counters["ini_KiB"] = static_cast<double>(bytes) / 1024.0;
}

}  // namespace

BENCHMARK(BM_WriteIni)->Arg(8000)->Arg(16000)->Arg(32000)->Arg(64000)->Unit(benchmark::kMillisecond);
