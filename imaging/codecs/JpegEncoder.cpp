#include "imaging/codecs/JpegEncoder.h"

#include <algorithm>
#include <functional>

#include "imaging/codecs/JpegBitWriter.h"
#include "imaging/codecs/JpegHuffmanEncodeTable.h"
#include "imaging/codecs/JpegSegmentList.h"
#include "imaging/codecs/JpegTables.h"
#include "imaging/core/ImageSizeLimits.h"

namespace jpeg {

namespace {

constexpr std::uint8_t kApp0 = 0xE0, kSof0 = 0xC0, kDqt = 0xDB, kDht = 0xC4, kDri = 0xDD, kSos = 0xDA,
                       kEoi = 0xD9;

int magnitudeSize(int v) {
  int a = v < 0 ? -v : v, size = 0;
  while (a) {
    ++size;
    a >>= 1;
  }
  return size;
}

// Walks one block's symbols (T.81 F.1.2): the DC difference, then runs and
// sizes of the AC coefficients. `emit` gets (isAc, symbol, extraBits, extraCount).
template <typename Emit>
void codeBlock(const std::int16_t* coef, int& predictor, Emit&& emit) {
  const int diff = coef[0] - predictor;
  predictor = coef[0];
  const int dcSize = magnitudeSize(diff);
  emit(false, dcSize, static_cast<std::uint32_t>(diff < 0 ? diff - 1 : diff), dcSize);
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    const int v = coef[kZigzag[k]];
    if (v == 0) {
      ++run;
      continue;
    }
    for (; run >= 16; run -= 16) emit(true, 0xF0, 0u, 0);
    const int size = magnitudeSize(v);
    emit(true, run << 4 | size, static_cast<std::uint32_t>(v < 0 ? v - 1 : v), size);
    run = 0;
  }
  if (run > 0) emit(true, 0x00, 0u, 0);
}

// Reads a plane sample with the edges repeated past the picture.
struct EdgeRepeat {
  const std::uint8_t* base;
  std::size_t stride;
  int width, height;
  std::uint8_t at(int x, int y) const {
    return base[static_cast<std::size_t>(std::min(y, height - 1)) * stride + std::min(x, width - 1)];
  }
  // The rounded mean of the sx x sy pixels of sample (x, y).
  std::uint8_t mean(int x, int y, int sx, int sy) const {
    int sum = 0;
    for (int dy = 0; dy < sy; ++dy)
      for (int dx = 0; dx < sx; ++dx) sum += at(x * sx + dx, y * sy + dy);
    return static_cast<std::uint8_t>((sum + sx * sy / 2) / (sx * sy));
  }
};

}  // namespace

bool JpegEncoder::proceed(int percent) {
  cancelled_ = cancelled_ || (progress_ && !progress_(percent));
  return !cancelled_;
}

std::vector<std::uint8_t> JpegEncoder::encode(const EncoderInput& input, EncodeProgress progress) {
  state_.reset();
  progress_ = std::move(progress);
  cancelled_ = false;
  if (input.width <= 0 || input.height <= 0 || !ImageSizeWithinLimits(input.width, input.height)) return {};
  scaleTables();
  defineComponents(input);
  if (!transform(input) || !buildTables()) return {};
  std::vector<std::uint8_t> out;
  writeHeaders(out);
  if (!writeScan(out)) return {};
  out.push_back(0xFF);
  out.push_back(kEoi);
  return out;
}

void JpegEncoder::scaleTables() {
  for (auto& table : state_.quant)
    for (auto& entry : table)
      entry = static_cast<std::uint16_t>(std::clamp((entry * factor_) >> 8, 1, 255));
}

void JpegEncoder::defineComponents(const EncoderInput& input) {
  state_.frameSeen = true;
  state_.frameMarker = kSof0;
  state_.width = input.width;
  state_.height = input.height;
  state_.colour = !input.grey;
  const int count = input.grey ? 1 : 3;
  for (int id = 1; id <= count; ++id) {
    CImageJpegChannelDef& c = state_.defineComponent(id);
    const bool luminance = id == 1;
    c.horizontalFactor = c.verticalFactor = luminance && !input.grey ? 2 : 1;
    c.quantTable = c.dcTable = c.acTable = luminance ? 0 : 1;
    state_.frameComponents.push_back(static_cast<std::uint8_t>(id));
    state_.scanComponents.push_back(static_cast<std::uint8_t>(id));
  }
  state_.scanSeen = true;
  state_.fillNewPlanes = false;
  state_.setupScan();
}

bool JpegEncoder::transform(const EncoderInput& input) {
  const std::uint8_t* sources[3] = {input.y, input.cb, input.cr};
  const int components = static_cast<int>(state_.frameComponents.size());
  for (int i = 0; i < components; ++i) {
    CImageJpegChannelDef& c = *state_.components[state_.frameComponents[i]];
    c.coefficients.resize(static_cast<std::size_t>(c.blocksAcross) * c.blocksDown * 64);  // every block is transformed
    const EdgeRepeat src{sources[i], input.stride, input.width, input.height};
    const int sx = c.horizontalSubsampling, sy = c.verticalSubsampling;
    // Fill the padded sample plane; a subsampled sample is the rounded mean
    // of the pixels it covers, the picture's edges repeated past it.
    const int planeWidth = c.blocksAcross * 8, planeHeight = c.blocksDown * 8;
    for (int y = 0; y < planeHeight; ++y) {
      std::uint8_t* row = c.samples.data() + static_cast<std::size_t>(y) * c.sampleStride();
      // Samples whose pixels all lie inside the picture's width.
      const int inside = std::min(planeWidth, input.width / sx);
      if (sx == 1 && sy == 1) {
        const std::uint8_t* from = src.base + static_cast<std::size_t>(std::min(y, input.height - 1)) * src.stride;
        std::copy(from, from + inside, row);
      } else if (sx == 2 && sy == 2) {
        const std::uint8_t* top = src.base + static_cast<std::size_t>(std::min(2 * y, input.height - 1)) * src.stride;
        const std::uint8_t* bottom = src.base + static_cast<std::size_t>(std::min(2 * y + 1, input.height - 1)) * src.stride;
        for (int x = 0; x < inside; ++x)
          row[x] = static_cast<std::uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
      } else {
        for (int x = 0; x < inside; ++x) row[x] = src.mean(x, y, sx, sy);
      }
      for (int x = inside; x < planeWidth; ++x) row[x] = src.mean(x, y, sx, sy);
    }
    c.multipliers = forwardMultipliers(state_.quant[c.quantTable]);
    for (int by = 0; by < c.blocksDown; ++by) {
      for (int bx = 0; bx < c.blocksAcross; ++bx)
        forwardDct(c.blockSamples(bx, by), static_cast<std::ptrdiff_t>(c.sampleStride()), c.multipliers,
                   c.block(bx, by));
      const int done = i * c.blocksDown + by + 1, total = components * c.blocksDown;
      if (!proceed(kPlanesPercent + (kTransformedPercent - kPlanesPercent) * done / total)) return false;
    }
  }
  return true;
}

template <typename Visit>
bool JpegEncoder::forEachBlock(Visit&& visit, int low, int high) {
  // MCU order, as the scan codes them: DC differences depend on it.
  for (int row = 0; row < state_.mcusDown; ++row) {
    for (int col = 0; col < state_.mcusAcross; ++col)
      for (std::uint8_t id : state_.scanComponents) {
        CImageJpegChannelDef& c = *state_.components[id];
        for (int v = 0; v < c.verticalFactor; ++v)
          for (int h = 0; h < c.horizontalFactor; ++h)
            visit(c, c.block(col * c.horizontalFactor + h, row * c.verticalFactor + v));
      }
    // The MCUs coded so far over the MCU count, at each row's end.
    const std::int64_t mcus = static_cast<std::int64_t>(row + 1) * state_.mcusAcross;
    if (!proceed(low + static_cast<int>((high - low) * mcus / state_.mcuCount))) return false;
  }
  return true;
}

bool JpegEncoder::buildTables() {
  std::array<SymbolCounts, 2> dc{}, ac{};
  for (std::uint8_t id : state_.scanComponents) state_.components[id]->dcPredictor = 0;
  const bool done = forEachBlock([&](CImageJpegChannelDef& c, const std::int16_t* block) {
    codeBlock(block, c.dcPredictor, [&](bool isAc, int symbol, std::uint32_t, int) {
      ++(isAc ? ac : dc)[c.dcTable][symbol];
    });
  }, kTransformedPercent, kCountedPercent);
  if (!done) return false;
  const int tables = state_.colour ? 2 : 1;
  for (int t = 0; t < tables; ++t) {
    state_.dcSpec[t] = JpegHuffmanEncodeTable::optimal(dc[t]);
    state_.acSpec[t] = JpegHuffmanEncodeTable::optimal(ac[t]);
  }
  return true;
}

void JpegEncoder::writeHeaders(std::vector<std::uint8_t>& out) {
  JpegSegmentList segments;
  ByteWriter writer;
  writer.u8(0xFF).u8(0xD8);
  for (std::uint8_t marker : {kApp0, kSof0, kDqt, kDht, kDri, kSos}) segments.write(marker, state_, writer);
  out = std::move(writer.data());
}

bool JpegEncoder::writeScan(std::vector<std::uint8_t>& out) {
  std::array<JpegHuffmanEncodeTable, 2> dc, ac;
  const int tables = state_.colour ? 2 : 1;
  for (int t = 0; t < tables; ++t) {
    dc[t].build(state_.dcSpec[t]);
    ac[t].build(state_.acSpec[t]);
  }
  JpegBitWriter bits(out);
  for (std::uint8_t id : state_.scanComponents) state_.components[id]->dcPredictor = 0;
  const bool done = forEachBlock([&](CImageJpegChannelDef& c, const std::int16_t* block) {
    const JpegHuffmanEncodeTable& dcTable = dc[c.dcTable];
    const JpegHuffmanEncodeTable& acTable = ac[c.acTable];
    codeBlock(block, c.dcPredictor, [&](bool isAc, int symbol, std::uint32_t extra, int extraCount) {
      const JpegHuffmanEncodeTable& table = isAc ? acTable : dcTable;
      bits.put(table.code(symbol), table.length(symbol));
      bits.put(extra, extraCount);
    });
  }, kCountedPercent, 100);
  if (!done) return false;
  bits.pad();
  return true;
}

}  // namespace jpeg
