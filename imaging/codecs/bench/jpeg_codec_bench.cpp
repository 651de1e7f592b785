// Speed of the JPEG codec on the path the codec manager runs, from memory:
// every <name>.jpg in QRN_JPEG_BENCH_DIR (made by jpeg_bench.sh) decoded into
// an image buffer ("Decode/<name>") and, for the decoder core alone, into its
// component planes ("DecodeCore/<name>"); every <name>.jpg whose name holds
// "base" also encoded back from an RGB (or grey) buffer of its picture in the
// medium and high quality modes ("Encode/<name>/medium", ".../high").
//
// Freed memory is kept by the allocator (as in a long-running program; the
// peers' benchmarks allocate their buffers once), unless QRN_BENCH_FRESH_PAGES
// is set, which leaves glibc's defaults.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/codecs/JpegDecoder.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<CImageBuffer> decodeToBuffer(const Bytes& file) {
  CMemFile memory(file);
  CImageJpegCodecProcessor codec;
  codec.SetFile(&memory);
  if (codec.Process() != 0) return nullptr;
  return std::unique_ptr<CImageBuffer>(dynamic_cast<CImageBuffer*>(codec.DetachOutput(0)));
}

void Decode(benchmark::State& state, const Bytes& file) {
  CMemFile memory(file);  // the file in memory, as a caller holds it
  for (auto _ : state) {
    memory.SeekToBegin();
    CImageJpegCodecProcessor codec;
    codec.SetFile(&memory);
    if (codec.Process() != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(codec.GetOutput(0));
  }
}

void DecodeCore(benchmark::State& state, const Bytes& file) {
  jpeg::JpegDecoder decoder;
  for (auto _ : state) {
    if (decoder.decode(file) != jpeg::DecodeStatus::Ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(decoder.planes());
  }
}

void Encode(benchmark::State& state, const Bytes& file, DWORD mode) {
  const std::unique_ptr<CImageBuffer> decoded = decodeToBuffer(file);
  if (!decoded) {
    state.SkipWithError("decode failed");
    return;
  }
  // The picture as a user's RGB (or grey) buffer.
  std::unique_ptr<CImageBuffer> picture;
  if (decoded->IsGrey())
    picture = std::make_unique<CImageLuminanceBuffer>();
  else
    picture = std::make_unique<CImageRgbBuffer>();
  picture->CopyFrom(*decoded);
  for (auto _ : state) {
    CMemFile memory;
    CImageJpegCodecProcessor codec;
    codec.SetFile(&memory);
    codec.SelectMode(mode);
    codec.AddInput(picture.get());
    if (codec.Process() != 0) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(memory.Data().data());
  }
}

const bool kRegistered = [] {
  if (!std::getenv("QRN_BENCH_FRESH_PAGES")) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  const char* dir = std::getenv("QRN_JPEG_BENCH_DIR");
  if (!dir) return false;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".jpg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const std::string name = path.stem().string();
    auto bytes = std::make_shared<Bytes>(load(path));
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), [bytes](benchmark::State& s) {
      Decode(s, *bytes);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("DecodeCore/" + name).c_str(), [bytes](benchmark::State& s) {
      DecodeCore(s, *bytes);
    })->Unit(benchmark::kMillisecond);
    if (name.find("base") == std::string::npos) continue;
    benchmark::RegisterBenchmark(("Encode/" + name + "/medium").c_str(), [bytes](benchmark::State& s) {
      Encode(s, *bytes, CImageJpegCodecProcessor::modeMedium);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Encode/" + name + "/high").c_str(), [bytes](benchmark::State& s) {
      Encode(s, *bytes, CImageJpegCodecProcessor::modeHigh);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
