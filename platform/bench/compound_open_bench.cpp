// Opening compound files whose directory trees reach their bounds: a storage
// of n streams chained through left links (the deepest walk libgsf makes for
// that many entries, and the longest child list), storages nested 64 deep,
// and the refusal of trees far beyond the bounds.

#include <benchmark/benchmark.h>

#include "platform/ComPtr.h"
#include "platform/CompoundFile.h"
#include "testing/TempFile.h"
#include "testing/builders/CompoundFileBuilder.h"

namespace {

constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE | STGM_READ;

void open(benchmark::State& state, std::size_t depth, std::size_t streams, HRESULT expected) {
  const fixture::TempFile file(fixture::nestedStoragesFile(depth, streams), "tree.qrw");
  for (auto _ : state) {
    CComPtr<IStorage> root;
    const HRESULT hr = StgOpenStorage(file.wide().c_str(), nullptr, kRead, nullptr, 0, &root);
    if (hr != expected) state.SkipWithError("unexpected open result");
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(streams));
}

void BM_OpenSiblingChain(benchmark::State& state) {
  open(state, 0, static_cast<std::size_t>(state.range(0)), S_OK);
}
// Up to the 4,096 entries a tree may hold, the root included.
BENCHMARK(BM_OpenSiblingChain)->RangeMultiplier(2)->Range(256, 2048)->Arg(4095)->Complexity();

void BM_OpenNested64Deep(benchmark::State& state) { open(state, 64, 1, S_OK); }
BENCHMARK(BM_OpenNested64Deep);

void BM_RefuseSiblingChain30000(benchmark::State& state) { open(state, 0, 30000, STG_E_DOCFILECORRUPT); }
BENCHMARK(BM_RefuseSiblingChain30000);

void BM_RefuseNested33000Deep(benchmark::State& state) { open(state, 33000, 0, STG_E_DOCFILECORRUPT); }
BENCHMARK(BM_RefuseNested33000Deep);

}  // namespace
