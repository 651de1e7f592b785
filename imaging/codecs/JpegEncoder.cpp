/*
 * Encodes in two passes over the blocks, because the Huffman tables are built from the picture's
 * own symbol counts. The first pass fills one MCU row of samples at a time, transforms it, keeps
 * the coefficients of the whole picture in coded_ and counts their symbols. The tables then come
 * from those counts, the headers are written, and the second pass walks the same blocks in the
 * same order to write the codes. Both passes go through codeBlock, so what is counted is exactly
 * what is written.
 */
#include "imaging/codecs/JpegEncoder.h"

#include <algorithm>
#include <bit>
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

// Bits needed for the absolute value: 0 gives 0, 1 gives 1, -5 gives 3.
int magnitudeSize(int v) { return std::bit_width(static_cast<unsigned>(v < 0 ? -v : v)); }

// Walks one block's symbols (T.81 F.1.2): the DC difference, then runs and
// sizes of the AC coefficients, found through the block's mask of non-zero
// coefficients (bit k: zig-zag position k). `emit` gets (isAc, symbol,
// extraBits, extraCount).
template <typename Emit>
inline void codeBlock(const std::int16_t* zigzag, std::uint64_t nonZero, int& predictor, Emit&& emit) {
  const int diff = zigzag[0] - predictor;
  predictor = zigzag[0];
  const int dcSize = magnitudeSize(diff);
  // A negative value is sent as the low bits of value - 1: -3 has size 2 and -4 ends in binary 00,
  // while +3 ends in 11. The higher bits are left set here, so the writer has to mask them.
  emit(false, dcSize, static_cast<std::uint32_t>(diff < 0 ? diff - 1 : diff), dcSize);
  int last = 0;
  // Bit 0 is cleared because DC is already coded; ac &= ac - 1 then drops the lowest set bit,
  // giving positions in rising order.
  for (std::uint64_t ac = nonZero & ~std::uint64_t{1}; ac; ac &= ac - 1) {
    const int k = std::countr_zero(ac);
    int run = k - last - 1;
    // The run field has four bits, so each 16 zeros take a 0xF0 symbol. With last = 0 and k = 20
    // the run is 19: one 0xF0, then run 3, and a value of size 2 makes symbol 0x32.
    for (; run >= 16; run -= 16) emit(true, 0xF0, 0u, 0);
    const int v = zigzag[k];
    const int size = magnitudeSize(v);
    emit(true, run << 4 | size, static_cast<std::uint32_t>(v < 0 ? v - 1 : v), size);
    last = k;
  }
  // End of block stands for the trailing zeros, so it is left out when position 63 is itself
  // non-zero. A block without AC coefficients leaves last at 0 and gets it.
  if (last < 63) emit(true, 0x00, 0u, 0);
}

// Repeats a row's last sample up to the padded width.
void padRow(std::uint8_t* row, int width, int paddedWidth) {
  // Needs width of at least 1, which encode ensures by refusing empty pictures.
  std::fill(row + width, row + paddedWidth, row[width - 1]);
}

}  // namespace

bool JpegEncoder::proceed(int percent) {
  // A refusal sticks: once cancelled_ is set the callback is not called again. Without a callback
  // the encode goes on.
  cancelled_ = cancelled_ || (progress_ && !progress_(percent));
  return !cancelled_;
}

std::vector<std::uint8_t> JpegEncoder::encode(const EncoderInput& input, EncodeProgress progress) {
  state_.reset();
  progress_ = std::move(progress);
  cancelled_ = false;
  if (input.width <= 0 || input.height <= 0 || !ImageSizeWithinLimits(input.width, input.height)) return {};
  // The order matters: transform takes its multipliers from the scaled tables, and the headers
  // carry the Huffman specifications that buildTables derives from transform's counts.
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
  // Scales in place, so it must run once per reset or the factor compounds. With factor 128 an
  // entry of 16 becomes 8 and an entry of 1 becomes 0, raised to 1 because a quantiser step cannot
  // be zero; 255 is the most an 8-bit entry holds.
  for (auto& table : state_.quant)
    for (auto& entry : table) entry = static_cast<std::uint16_t>(std::clamp((entry * factor_) >> 8, 1, 255));
}

void JpegEncoder::defineComponents(const EncoderInput& input) {
  state_.frameSeen = true;
  state_.frameMarker = kSof0;
  state_.width = input.width;
  state_.height = input.height;
  state_.colour = !input.grey;
  const int count = input.grey ? 1 : 3;
  for (int id = 1; id <= count; ++id) {
    // Ids run from 1 without gaps; forEachBlockOfRow relies on this when it takes id - 1 as the
    // index into coded_.
    CImageJpegChannelDef& c = state_.defineComponent(id);
    const bool luminance = id == 1;
    // A colour MCU thus covers 16 x 16 pixels with four luma blocks and one of each chroma; a grey
    // MCU is a single 8 x 8 block.
    c.horizontalFactor = c.verticalFactor = luminance && !input.grey ? 2 : 1;
    c.quantTable = c.dcTable = c.acTable = luminance ? 0 : 1;
    state_.frameComponents.push_back(static_cast<std::uint8_t>(id));
    state_.scanComponents.push_back(static_cast<std::uint8_t>(id));
  }
  state_.scanSeen = true;
  state_.fillNewPlanes = false;
  state_.stripPlanes = true;  // one MCU row of samples at a time
  // Comes last, as the MCU and block layout depends on the size and sampling factors set above.
  state_.setupScan();
}

void JpegEncoder::fillStrip(const EncoderInput& input, int mcuRow) {
  CImageJpegChannelDef& luma = *state_.components[state_.frameComponents[0]];
  const int rows = 8 * state_.maxVertical, paddedWidth = static_cast<int>(luma.sampleStride());
  // Past the picture's bottom and right edges its last row and column repeat;
  // a chroma sample is the rounded mean of the 2 x 2 padded pixels it covers.
  for (int r = 0; r < rows; ++r) {
    // For a colour picture 20 rows high, MCU row 1 starts at 16, and r = 5 would be row 21, so row
    // 19 is used.
    const int y = std::min(mcuRow * rows + r, input.height - 1);
    const std::size_t at = static_cast<std::size_t>(y) * input.stride;
    std::uint8_t* lumaRow = luma.samples.data() + static_cast<std::size_t>(r) * paddedWidth;
    if (input.grey) {
      std::copy(input.y + at, input.y + at + input.width, lumaRow);
      padRow(lumaRow, input.width, paddedWidth);
      continue;
    }
    // chromaRows_ holds four padded rows: Cb even, Cb odd, Cr even, Cr odd. The parity of r picks
    // the row within each pair.
    std::uint8_t* cbRow = chromaRows_.data() + static_cast<std::size_t>(r & 1) * paddedWidth;
    std::uint8_t* crRow = cbRow + 2 * static_cast<std::size_t>(paddedWidth);
    if (input.rgb) {
      kernels_.convertRgb(colours_, input.y + at, input.cb + at, input.cr + at,
                          static_cast<std::size_t>(input.width), lumaRow, cbRow, crRow);
    } else {
      std::copy(input.y + at, input.y + at + input.width, lumaRow);
      std::copy(input.cb + at, input.cb + at + input.width, cbRow);
      std::copy(input.cr + at, input.cr + at + input.width, crRow);
    }
    for (std::uint8_t* row : {lumaRow, cbRow, crRow}) padRow(row, input.width, paddedWidth);
    // Downsampling waits for the odd row, when both rows of the pair are filled.
    if ((r & 1) == 0) continue;
    for (int i = 1; i < 3; ++i) {
      CImageJpegChannelDef& chroma = *state_.components[state_.frameComponents[i]];
      const std::uint8_t* top = chromaRows_.data() + 2 * static_cast<std::size_t>(i - 1) * paddedWidth;
      // Each output consumes two input samples, so the chroma stride must be no more than half the
      // padded luma width. Picture rows 6 and 7 of the strip make chroma row 3.
      kernels_.downsample2x2(top, top + paddedWidth, chroma.sampleStride(),
                             chroma.samples.data() + static_cast<std::size_t>(r / 2) * chroma.sampleStride());
    }
  }
}

bool JpegEncoder::transform(const EncoderInput& input) {
  const int components = static_cast<int>(state_.frameComponents.size());
  int blockRowsDone = 0, blockRows = 0;
  for (int i = 0; i < components; ++i) {
    CImageJpegChannelDef& c = *state_.components[state_.frameComponents[i]];
    const std::size_t blocks =
        static_cast<std::size_t>(c.blocksAcross) * c.blocksDown;  // every block is transformed
    coded_[i].zigzag.resize(blocks * 64);
    coded_[i].nonZero.resize(blocks);
    c.multipliers = forwardMultipliers(state_.quant[c.quantTable]);
    c.dcPredictor = 0;
    blockRows += c.blocksDown;
  }
  if (!input.grey) chromaRows_.resize(4 * state_.components[state_.frameComponents[0]]->sampleStride());
  dcCounts_ = {};
  acCounts_ = {};
  for (int row = 0; row < state_.mcusDown; ++row) {
    fillStrip(input, row);
    for (int i = 0; i < components; ++i) {
      CImageJpegChannelDef& c = *state_.components[state_.frameComponents[i]];
      for (int v = 0; v < c.verticalFactor; ++v) {
        const int by = row * c.verticalFactor + v;
        const std::size_t first = static_cast<std::size_t>(by) * c.blocksAcross;
        for (int bx = 0; bx < c.blocksAcross; ++bx)
          coded_[i].nonZero[first + bx] =
              kernels_.forwardDctZigzag(c.blockSamples(bx, by), static_cast<std::ptrdiff_t>(c.sampleStride()),
                                        c.multipliers, coded_[i].zigzag.data() + (first + bx) * 64);
        ++blockRowsDone;
        // With 20 of 40 block rows done this reports 20 + 50 * 20 / 40 = 45.
        if (!proceed(kPlanesPercent + (kTransformedPercent - kPlanesPercent) * blockRowsDone / blockRows))
          return false;
      }
    }
    // The symbols are counted while the row's coefficients are still in the cache.
    forEachBlockOfRow(row, [&](CImageJpegChannelDef& c, const std::int16_t* zigzag, std::uint64_t nonZero) {
      // AC symbols are counted under dcTable too, which holds only while defineComponents gives a
      // component the same index for both tables; writeScan picks the AC codes by acTable.
      codeBlock(zigzag, nonZero, c.dcPredictor, [&](bool isAc, int symbol, std::uint32_t, int) {
        ++(isAc ? acCounts_ : dcCounts_)[c.dcTable][symbol];
      });
    });
  }
  return true;
}

template <typename Visit>
void JpegEncoder::forEachBlockOfRow(int row, Visit&& visit) {
  for (int col = 0; col < state_.mcusAcross; ++col)
    for (std::uint8_t id : state_.scanComponents) {
      CImageJpegChannelDef& c = *state_.components[id];
      const CodedPlane& plane = coded_[id - 1];
      for (int v = 0; v < c.verticalFactor; ++v)
        for (int h = 0; h < c.horizontalFactor; ++h) {
          // Blocks are stored in raster order but visited by MCU. With 2 x 2 factors and 4 blocks
          // across, row 1, col 1, v = 1, h = 0 gives (2 + 1) * 4 + 2 = 14.
          const std::size_t block = static_cast<std::size_t>(row * c.verticalFactor + v) * c.blocksAcross +
                                    col * c.horizontalFactor + h;
          visit(c, plane.zigzag.data() + block * 64, plane.nonZero[block]);
        }
    }
}

bool JpegEncoder::buildTables() {
  // The counting pass ran with the transform; its share of the progress is told here.
  for (int row = 0; row < state_.mcusDown; ++row) {
    const std::int64_t mcus = static_cast<std::int64_t>(row + 1) * state_.mcusAcross;
    if (!proceed(kTransformedPercent +
                 static_cast<int>((kCountedPercent - kTransformedPercent) * mcus / state_.mcuCount)))
      return false;
  }
  // Cb and Cr share table 1, so a grey picture has counts for table 0 alone.
  const int tables = state_.colour ? 2 : 1;
  for (int t = 0; t < tables; ++t) {
    state_.dcSpec[t] = JpegHuffmanEncodeTable::optimal(dcCounts_[t]);
    state_.acSpec[t] = JpegHuffmanEncodeTable::optimal(acCounts_[t]);
  }
  return true;
}

void JpegEncoder::writeHeaders(std::vector<std::uint8_t>& out) {
  JpegSegmentList segments;
  ByteWriter writer;
  writer.u8(0xFF).u8(0xD8);
  // The tables precede the start of scan, after which the entropy data must follow directly. The
  // move below replaces whatever out held, so this runs before writeScan appends.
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
  // The counting pass left each predictor at its last DC value. Starting again from 0 reproduces
  // the counted differences; otherwise a symbol could turn up that was never counted and has no
  // code.
  for (std::uint8_t id : state_.scanComponents) state_.components[id]->dcPredictor = 0;
  for (int row = 0; row < state_.mcusDown; ++row) {
    forEachBlockOfRow(row, [&](CImageJpegChannelDef& c, const std::int16_t* zigzag, std::uint64_t nonZero) {
      const JpegHuffmanEncodeTable& dcTable = dc[c.dcTable];
      const JpegHuffmanEncodeTable& acTable = ac[c.acTable];
      codeBlock(zigzag, nonZero, c.dcPredictor,
                [&](bool isAc, int symbol, std::uint32_t extra, int extraCount) {
                  const JpegHuffmanEncodeTable& table = isAc ? acTable : dcTable;
                  // Code and extra bits in one put: at most 16 + 12 bits.
                  bits.put(static_cast<std::uint32_t>(table.code(symbol)) << extraCount |
                               (extra & ((1u << extraCount) - 1)),
                           table.length(symbol) + extraCount);
                });
    });
    const std::int64_t mcus = static_cast<std::int64_t>(row + 1) * state_.mcusAcross;
    if (!proceed(kCountedPercent + static_cast<int>((100 - kCountedPercent) * mcus / state_.mcuCount)))
      return false;
  }
  // Fills up the last partial byte, since the end marker that encode appends must start on a byte
  // boundary.
  bits.pad();
  return true;
}

}  // namespace jpeg
