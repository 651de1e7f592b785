// What a picture too large for the logo editor costs before it is refused:
// the codec manager with the BMP and JPEG codecs run on a file in memory, as
// the editor runs it, either decoding the whole picture and checking its size
// afterwards ("Open/<file>/whole") or with the editor's largest picture,
// 1024 x 768, checked from the header ("Open/<file>/limited"). The files are
// made here: an 8192 x 8192 progressive 4:4:4 JPEG (its DC scan, every
// coefficient zero), a JPEG cut after its headers declaring 16384 x 4096, and
// baseline JPEGs with a restart marker after every MCU, 1024 x 768 (within the
// limit) and 4096 x 2048 (beyond it), and with markers that skip seven MCUs
// each, 8192 x 8192 and 1024 x 768.
// Peak memory: run one case alone (--benchmark_filter) under /usr/bin/time -v.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/ImageCodecManager.h"
#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct JpegShape {
  int width, height;
  bool progressive;
  int restartInterval;  // MCUs; 0 for none
  bool headerOnly;
  // Each restart marker numbered seven intervals ahead, so that one MCU
  // coded stands for eight (the decoder leaves the ones skipped grey).
  bool skipping = false;
};

void Segment(ByteWriter& out, std::uint8_t marker, const Bytes& body) {
  out.u8(0xFF).u8(marker).u16be(static_cast<std::uint16_t>(body.size() + 2)).bytes(body);
}

// Three components at full resolution whose coefficients are all zero: one
// DC code (size 0) and one AC code (end of band), each the single bit 0.
Bytes ZeroJpeg(const JpegShape& shape) {
  ByteWriter out;
  out.u8(0xFF).u8(0xD8);
  Bytes quant{0x00};
  quant.resize(65, 1);
  Segment(out, 0xDB, quant);
  const auto w = static_cast<std::uint16_t>(shape.width), h = static_cast<std::uint16_t>(shape.height);
  Segment(
      out, shape.progressive ? 0xC2 : 0xC0,
      {8, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(w >> 8),
       static_cast<std::uint8_t>(w), 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
  Bytes tables;
  for (std::uint8_t tableClass : {0x00, 0x10}) {
    tables.push_back(tableClass);
    tables.push_back(1);
    tables.insert(tables.end(), 15, 0);
    tables.push_back(0);
  }
  Segment(out, 0xC4, tables);
  if (shape.restartInterval)
    Segment(out, 0xDD,
            {static_cast<std::uint8_t>(shape.restartInterval >> 8),
             static_cast<std::uint8_t>(shape.restartInterval)});
  Segment(out, 0xDA,
          {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, static_cast<std::uint8_t>(shape.progressive ? 0 : 63), 0});
  if (shape.headerOnly) return out.data();
  // Bits a block: DC only in a progressive DC scan, DC and end of band otherwise.
  const std::size_t blockBits = shape.progressive ? 1 : 2;
  const std::size_t mcus = static_cast<std::size_t>((shape.width + 7) / 8) * ((shape.height + 7) / 8);
  const std::size_t interval = shape.restartInterval ? static_cast<std::size_t>(shape.restartInterval) : mcus;
  if (shape.skipping) {
    for (std::size_t counter = 0; counter < mcus;) {
      out.u8(0x03);  // one MCU of an interval of one: six bits, padded with ones
      if (++counter < mcus) out.u8(0xFF).u8(static_cast<std::uint8_t>(0xD0 + (counter + 6) % 8));
      counter += 7;
    }
    out.u8(0xFF).u8(0xD9);
    return out.data();
  }
  for (std::size_t first = 0, n = 0; first < mcus; first += interval, ++n) {
    const std::size_t bits = 3 * blockBits * std::min(interval, mcus - first);
    out.data().insert(out.data().end(), bits / 8, 0x00);
    if (bits % 8) out.u8(static_cast<std::uint8_t>(0xFF >> (bits % 8)));  // padded with ones
    if (shape.restartInterval && first + interval < mcus)
      out.u8(0xFF).u8(static_cast<std::uint8_t>(0xD0 + n % 8));
  }
  out.u8(0xFF).u8(0xD9);
  return out.data();
}

void Open(benchmark::State& state, const Bytes& bytes, bool limited) {
  CMemFile file(bytes);
  for (auto _ : state) {
    file.SeekToBegin();
    CImageCodecManager manager;
    manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
    manager.RegisterCodec(RUNTIME_CLASS(CImageJpegCodecProcessor));
    if (limited) manager.SetLargestPicture(1024, 768);
    manager.SetFile(&file);
    manager.Process();
    std::unique_ptr<CObject> picture(manager.DetachOutput(0));
    benchmark::DoNotOptimize(picture.get());
  }
  state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024;
}

const bool kRegistered = [] {
  const std::pair<const char*, JpegShape> files[] = {
      {"progressive444-8192x8192", {8192, 8192, true, 0, false}},
      {"header-16384x4096", {16384, 4096, false, 0, true}},
      {"restart1-1024x768", {1024, 768, false, 1, false}},
      {"restart1-4096x2048", {4096, 2048, false, 1, false}},
      {"restart1-skipping-8192x8192", {8192, 8192, false, 1, false, true}},
      {"restart1-skipping-1024x768", {1024, 768, false, 1, false, true}},
  };
  for (const auto& [name, shape] : files) {
    auto bytes = std::make_shared<Bytes>(ZeroJpeg(shape));
    for (bool limited : {false, true})
      benchmark::RegisterBenchmark(("Open/" + std::string(name) + (limited ? "/limited" : "/whole")).c_str(),
                                   [bytes, limited](benchmark::State& s) { Open(s, *bytes, limited); })
          ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
