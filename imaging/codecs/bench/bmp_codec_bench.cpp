// Speed of the bitmap codec from memory, on the path the codec manager runs:
// decoding 24-bit, 32-bit bit-field, 16-bit 5-6-5, 1, 4 and 8-bit palette and
// RLE8 files into a buffer ("Decode/<kind>/<size>"), and encoding a buffer in the
// true-colour, 256-colour and 256-grey modes ("Encode/<mode>/<size>"), at
// 1024 x 768 and 4096 x 3072; also an RLE file that ends at once, and the
// row kernels alone ("Rows/<kernel>/<kernels>", one 4096-pixel row in cache)
// and the 256-colour palette chooser alone ("Palette/<picture>/<size>/<path>":
// the gradient picture and noise, whole rows or the per-pixel scan).
// QRN_BENCH_BMP_DIR set: the files are also written there as
// <kind>_<size>.bmp, for compare_bmp.sh to time other readers on them.
//
// Freed memory is kept by the allocator (as in a long-running program)
// unless QRN_BENCH_FRESH_PAGES is set.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "imaging/codecs/DibRowKernels.h"
#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/core/FastPaths.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageGetOctreePaletteProcessor.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Size {
  int width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
constexpr Size kSizes[] = {{1024, 768}, {4096, 3072}};

Bytes FileOf(const Size& size, WORD bits, DWORD compression, const Bytes& palette, const Bytes& data,
             const std::array<DWORD, 3>* masks = nullptr) {
  ByteWriter out;
  // Bit-field masks follow a 40-byte header, the form every reader takes.
  const DWORD header = 40, maskBytes = masks ? 12 : 0;
  const auto offset = static_cast<DWORD>(14 + header + maskBytes + palette.size());
  out.u16le(0x4D42).u32le(static_cast<DWORD>(offset + data.size())).u32le(0).u32le(offset);
  out.u32le(header)
      .u32le(static_cast<DWORD>(size.width))
      .u32le(static_cast<DWORD>(size.height))
      .u16le(1)
      .u16le(bits);
  out.u32le(compression).u32le(static_cast<DWORD>(data.size()));
  out.u32le(2835).u32le(2835).u32le(static_cast<DWORD>(palette.size() / 4)).u32le(0);
  if (masks) out.u32le((*masks)[0]).u32le((*masks)[1]).u32le((*masks)[2]);
  out.bytes(palette).bytes(data);
  return out.data();
}

// Smooth gradients with some texture, so that no coder sees flat data.
BYTE Level(int x, int y, int channel) {
  return static_cast<BYTE>((x * (channel + 1) + y * (3 - channel) + ((x ^ y) & 15)) & 0xFF);
}

// Colour entries (no grey palette, which would make a grey buffer), blue first.
Bytes Palette(int entries = 256) {
  Bytes p;
  for (int i = 0; i < entries; ++i) {
    const auto level = static_cast<BYTE>(i * 255 / (entries - 1));
    p.insert(p.end(), {level, static_cast<BYTE>(255 - level), static_cast<BYTE>(level / 2), 0});
  }
  return p;
}

Bytes Rows(const Size& size, int bytesPerPixel, auto pixel) {
  const std::size_t stride = (static_cast<std::size_t>(size.width) * bytesPerPixel + 3) / 4 * 4;
  Bytes data(stride * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      pixel(x, y,
            data.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bytesPerPixel);
  return data;
}

Bytes MakeFile(const std::string& kind, const Size& size) {
  if (kind == "rgb24")
    return FileOf(size, 24, 0, {}, Rows(size, 3, [](int x, int y, BYTE* p) {
                    for (int c = 0; c < 3; ++c) p[c] = Level(x, y, c);
                  }));
  if (kind == "bitfields32") {
    static const std::array<DWORD, 3> masks{0xFF0000, 0xFF00, 0xFF};
    return FileOf(size, 32, 3, {},
                  Rows(size, 4,
                       [](int x, int y, BYTE* p) {
                         for (int c = 0; c < 3; ++c) p[c] = Level(x, y, c);
                         p[3] = 0;
                       }),
                  &masks);
  }
  if (kind == "rgb565") {
    static const std::array<DWORD, 3> masks{0xF800, 0x7E0, 0x1F};
    return FileOf(size, 16, 3, {},
                  Rows(size, 2,
                       [](int x, int y, BYTE* p) {
                         const int v =
                             (Level(x, y, 0) >> 3) << 11 | (Level(x, y, 1) >> 2) << 5 | (Level(x, y, 2) >> 3);
                         p[0] = static_cast<BYTE>(v);
                         p[1] = static_cast<BYTE>(v >> 8);
                       }),
                  &masks);
  }
  if (kind == "palette8")
    return FileOf(size, 8, 0, Palette(), Rows(size, 1, [](int x, int y, BYTE* p) { *p = Level(x, y, 1); }));
  if (kind == "palette4" || kind == "palette1") {
    // Whole bytes of packed indices, a row as wide as the picture's pixels.
    const WORD bits = kind == "palette4" ? 4 : 1;
    const Size bytes{(size.width * bits + 7) / 8, size.height};
    return FileOf(size, bits, 0, Palette(1 << bits),
                  Rows(bytes, 1, [](int x, int y, BYTE* p) { *p = Level(x, y, 1); }));
  }
  // RLE8: runs of 16 with an absolute stretch of 16 in every 64 pixels.
  Bytes data;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; x += 64) {
      for (int r = 0; r < 3; ++r) data.insert(data.end(), {16, static_cast<BYTE>((x / 16 + r + y) & 0xFF)});
      data.insert(data.end(), {0, 16});
      for (int i = 0; i < 16; ++i) data.push_back(static_cast<BYTE>(x + i + y));
    }
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  return FileOf(size, 8, 1, Palette(), data);
}

std::unique_ptr<CImageBuffer> DecodeFile(const Bytes& bytes) {
  CMemFile file(bytes);
  CImageDibCodecProcessor codec;
  codec.SetFile(&file);
  if (codec.Process() != 0) return nullptr;
  return std::unique_ptr<CImageBuffer>(dynamic_cast<CImageBuffer*>(codec.DetachOutput(0)));
}

void Decode(benchmark::State& state, const Bytes& bytes) {
  CMemFile file(bytes);  // the file in memory, as a caller holds it
  for (auto _ : state) {
    file.SeekToBegin();
    CImageDibCodecProcessor codec;
    codec.SetFile(&file);
    if (codec.Process() != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(codec.GetOutput(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void Encode(benchmark::State& state, const CImageBuffer& picture, DWORD mode) {
  for (auto _ : state) {
    CMemFile file;
    CImageDibCodecProcessor codec;
    codec.SetFile(&file);
    codec.SelectMode(mode);
    codec.AddInput(const_cast<CImageBuffer*>(&picture));
    if (codec.Process() != 0) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(file.Data().data());
  }
}

void ChoosePalette(benchmark::State& state, const CImageBuffer& picture, bool rows) {
  imaging::SetFastPathsEnabled(rows);
  for (auto _ : state) {
    CImageGetOctreePaletteProcessor octree;
    octree.AddInput(const_cast<CImageBuffer*>(&picture));
    octree.Process();
    benchmark::DoNotOptimize(octree.TakePalette());
  }
  imaging::SetFastPathsEnabled(true);
}

Bytes NoiseFile(const Size& size) {
  return FileOf(size, 24, 0, {}, Rows(size, 3, [](int x, int y, BYTE* p) {
                  DWORD v = static_cast<DWORD>(x) * 2654435761u ^ static_cast<DWORD>(y) * 40503u;
                  v ^= v >> 13;
                  v *= 0x5bd1e995u;
                  for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>(v >> (8 * c));
                }));
}

void Rows(benchmark::State& state, const dib::RowKernels& kernels, int which) {
  constexpr std::size_t kWidth = 4096;
  Bytes row(kWidth * 4, 0x5A), red(kWidth), green(kWidth), blue(kWidth), overlay(kWidth);
  for (auto _ : state) {
    if (which == 0) kernels.splitBgr24(row.data(), kWidth, red.data(), green.data(), blue.data());
    if (which == 1)
      kernels.splitBgra32(row.data(), kWidth, red.data(), green.data(), blue.data(), overlay.data());
    if (which == 2) kernels.mergeBgr24(red.data(), green.data(), blue.data(), kWidth, row.data());
    benchmark::DoNotOptimize(row.data());
    benchmark::DoNotOptimize(red.data());
  }
}

const bool kRegistered = [] {
  if (!std::getenv("QRN_BENCH_FRESH_PAGES")) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  const char* folder = std::getenv("QRN_BENCH_BMP_DIR");
  for (const Size& size : kSizes) {
    for (const char* kind : {"rgb24", "bitfields32", "rgb565", "palette1", "palette4", "palette8", "rle8"}) {
      auto bytes = std::make_shared<Bytes>(MakeFile(kind, size));
      const std::string name = std::string(kind) + "/" + size.name();
      benchmark::RegisterBenchmark(("Decode/" + name).c_str(), [bytes](benchmark::State& s) {
        Decode(s, *bytes);
      })->Unit(benchmark::kMillisecond);
      if (folder)
        std::ofstream(std::string(folder) + "/" + kind + "_" + size.name() + ".bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    // Encoding the 24-bit picture, and the 8-bit palette one (whose grey
    // levels make a grey buffer) in the grey mode.
    std::shared_ptr<CImageBuffer> colour = DecodeFile(MakeFile("rgb24", size));
    for (const auto& [mode, label] : {std::pair{CImageDibCodecProcessor::trueColors, "rgb24"},
                                      std::pair{CImageDibCodecProcessor::colors256, "palette8"}})
      benchmark::RegisterBenchmark(("Encode/" + std::string(label) + "/" + size.name()).c_str(),
                                   [colour, mode](benchmark::State& s) { Encode(s, *colour, mode); })
          ->Unit(benchmark::kMillisecond);
    std::shared_ptr<CImageBuffer> noise = DecodeFile(NoiseFile(size));
    for (const auto& [picture, label] : {std::pair{colour, "gradient"}, std::pair{noise, "noise"}})
      for (bool rows : {true, false})
        benchmark::RegisterBenchmark(
            ("Palette/" + std::string(label) + "/" + size.name() + (rows ? "/rows" : "/pixels")).c_str(),
            [picture, rows](benchmark::State& s) { ChoosePalette(s, *picture, rows); })
            ->Unit(benchmark::kMillisecond);
  }
  static const Bytes endingAtOnce = FileOf({1024, 768}, 8, 1, {10, 200, 30, 0, 255, 255, 255, 0}, {0, 1});
  benchmark::RegisterBenchmark("Decode/rle8-ending-at-once/1024x768", [](benchmark::State& s) {
    Decode(s, endingAtOnce);
  })->Unit(benchmark::kMillisecond);
  for (imaging::VectorLevel level : imaging::kVectorLevels) {
    const dib::RowKernels* kernels = dib::RowKernels::Sets().At(level);
    const std::string label = imaging::VectorLevelName(level);
    for (int which = 0; which < 3 && kernels; ++which)
      benchmark::RegisterBenchmark(("Rows/" +
                                    std::string(which == 0   ? "split24"
                                                : which == 1 ? "split32"
                                                             : "merge24") +
                                    "/" + label)
                                       .c_str(),
                                   [kernels, which](benchmark::State& s) { Rows(s, *kernels, which); });
  }
  return true;
}();

}  // namespace
