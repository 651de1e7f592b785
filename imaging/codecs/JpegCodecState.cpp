#include "imaging/codecs/JpegCodecState.h"

#include <algorithm>

#include "imaging/codecs/JpegTables.h"

namespace jpeg {

JpegCodecState::JpegCodecState() { reset(); }

void JpegCodecState::reset() {
  tooLarge = false;
  frameSeen = false;
  frameMarker = 0;
  lossless = false;
  progressive = false;
  colour = true;
  precision = 8;
  width = height = 0;
  frameComponents.clear();
  for (auto& c : components) c.reset();
  maxHorizontal = maxVertical = 1;

  quant[0] = kLuminanceQuant;
  quant[1] = quant[2] = quant[3] = kChrominanceQuant;
  for (int i = 0; i < 4; ++i) {
    dcSpec[i] = {};
    acSpec[i] = {};
    dcTable[i].clear();
    acTable[i].clear();
  }
  const auto define = [this](bool ac, int number, const HuffmanSpec& table) {
    defineHuffman(ac, number, table.counts, {table.symbols, table.symbols + table.symbolCount});
  };
  define(false, 0, kLuminanceDc);
  define(false, 1, kChrominanceDc);
  define(true, 0, kLuminanceAc);
  define(true, 1, kChrominanceAc);

  scanSeen = false;
  scanComponents.clear();
  ss = 0;
  se = 63;
  ah = al = 0;
  mcusAcross = mcusDown = mcuCount = mcuCounter = lastRestart = eobRun = 0;
  restartInterval = 0;
  fillNewPlanes = true;
  stripPlanes = false;
  horizontalDensity = verticalDensity = 100.0;
  endOfImage = false;
  error_.clear();
}

bool JpegCodecState::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool JpegCodecState::defineHuffman(bool ac, int number, const std::array<std::uint8_t, 16>& counts,
                                   std::vector<std::uint8_t> symbols) {
  if (number < 0 || number > 3) return false;
  JpegHuffmanDecodeTable& table = ac ? acTable[number] : dcTable[number];
  if (!table.build(counts, symbols)) return false;
  HuffmanTableSpec& spec = ac ? acSpec[number] : dcSpec[number];
  spec.counts = counts;
  spec.symbols = std::move(symbols);
  spec.defined = true;
  return true;
}

CImageJpegChannelDef& JpegCodecState::defineComponent(int id) {
  if (!components[id]) components[id] = std::make_unique<CImageJpegChannelDef>();
  return *components[id];
}

bool JpegCodecState::setupScan() {
  if (!frameSeen) return fail("scan before frame header");
  maxHorizontal = maxVertical = 1;
  for (std::uint8_t id : frameComponents) {
    maxHorizontal = std::max(maxHorizontal, components[id]->horizontalFactor);
    maxVertical = std::max(maxVertical, components[id]->verticalFactor);
  }
  const int mcuPixelsX = 8 * maxHorizontal, mcuPixelsY = 8 * maxVertical;
  const int framesAcross = (width + mcuPixelsX - 1) / mcuPixelsX;
  const int framesDown = (height + mcuPixelsY - 1) / mcuPixelsY;
  for (std::uint8_t id : frameComponents) {
    CImageJpegChannelDef& c = *components[id];
    c.horizontalSubsampling = maxHorizontal / c.horizontalFactor;
    c.verticalSubsampling = maxVertical / c.verticalFactor;
  }
  // Every frame component gets its plane with the first scan, so that a
  // progressive picture cut short still has all of them.
  for (std::uint8_t id : frameComponents) {
    CImageJpegChannelDef& c = *components[id];
    if (c.hasPlane()) continue;
    c.blocksAcross = framesAcross * c.horizontalFactor;
    c.blocksDown = framesDown * c.verticalFactor;
    if (stripPlanes) {
      // A lone component's MCU is one block; an interleaved one holds its vertical factor of block rows.
      c.stripBlockRows = scanComponents.size() == 1 ? 1 : c.verticalFactor;
      c.samples.resize(static_cast<std::size_t>(c.blocksAcross) * c.stripBlockRows * 64);
      continue;
    }
    const std::size_t blocks = static_cast<std::size_t>(c.blocksAcross) * c.blocksDown;
    if (fillNewPlanes)
      c.samples.assign(blocks * 64, 128);
    else
      c.samples.resize(blocks * 64);
    if (progressive) c.coefficients.assign(blocks * 64, 0);
  }
  if (scanComponents.size() == 1) {
    // A non-interleaved scan codes the component's own blocks one at a time.
    const CImageJpegChannelDef& c = *components[scanComponents[0]];
    const int componentWidth = (width * c.horizontalFactor + maxHorizontal - 1) / maxHorizontal;
    const int componentHeight = (height * c.verticalFactor + maxVertical - 1) / maxVertical;
    mcusAcross = (componentWidth + 7) / 8;
    mcusDown = (componentHeight + 7) / 8;
  } else {
    mcusAcross = framesAcross;
    mcusDown = framesDown;
  }
  mcuCount = mcusAcross * mcusDown;
  mcuCounter = 0;
  lastRestart = 0;
  eobRun = 0;
  return true;
}

void JpegCodecState::restart(std::uint8_t marker) {
  if (restartInterval <= 0) return;  // a restart marker without an interval means nothing
  const int n = mcuCounter, interval = restartInterval;
  const int begun = (n + interval - 1) / interval;
  const int expected = ((begun - 1) % 8 + 8) % 8;
  const int received = marker & 7;
  const int intervals = begun + received - expected + (received < expected ? 8 : 0);
  mcuCounter = lastRestart = std::min(interval * intervals, mcuCount);
  eobRun = 0;
  for (std::uint8_t id : scanComponents) components[id]->dcPredictor = 0;
}

}  // namespace jpeg
