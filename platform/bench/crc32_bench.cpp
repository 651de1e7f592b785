// CRC-32 over a flash image's worth of bytes and over registry-text lines,
// the two sizes it is asked for.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Crc32.h"

namespace {

void BM_Crc32Image(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  for (auto _ : state) benchmark::DoNotOptimize(crc32(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32Image)->Arg(16 << 20);

void BM_Crc32Lines(benchmark::State& state) {
  const std::string line = "value \"WarnAdvancedCMOS\" dword 1";
  for (auto _ : state) {
    std::uint32_t crc = 0;
    for (int i = 0; i < 1000; ++i) crc = crc32("\n", crc32(line, crc));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * (line.size() + 1));
}
BENCHMARK(BM_Crc32Lines);

}  // namespace
