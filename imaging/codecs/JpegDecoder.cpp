#include "imaging/codecs/JpegDecoder.h"

#include <algorithm>
#include <bit>

#include "imaging/codecs/JpegNonZeroMask.h"
#include "imaging/codecs/JpegTables.h"

namespace jpeg {

namespace {

enum Kind { kSequential, kDcFirst, kDcRefine, kAcFirst, kAcRefine };

constexpr std::uint8_t kDqt = 0xDB, kSos = 0xDA;

std::int16_t clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Finds the next marker from `pos`: 0xFF followed by a byte other than 0x00
// and 0xFF. On success `pos` stands after the marker byte.
bool findMarker(std::span<const std::uint8_t> data, std::size_t& pos, std::uint8_t& marker) {
  for (std::size_t p = pos; p + 1 < data.size(); ++p) {
    if (data[p] != 0xFF) continue;
    std::size_t q = p + 1;
    while (q < data.size() && data[q] == 0xFF) ++q;
    if (q >= data.size()) return false;
    if (data[q] == 0x00) {
      p = q;
      continue;
    }
    marker = data[q];
    pos = q + 1;
    return true;
  }
  return false;
}

// Adds a correction bit to a coefficient that is already non-zero (G.1.2.3):
// the bit extends its magnitude, so it is added with the coefficient's sign.
// Without branches: the bits are as good as random.
inline void refine(JpegBitReader& reader, std::int16_t& coefficient, int p1) {
  const int bit = reader.bit();
  const int step = (coefficient & p1) == 0 ? (coefficient >= 0 ? p1 : -p1) : 0;
  coefficient = static_cast<std::int16_t>(coefficient + (step & -bit));
}

// Bits k..63, and bits 0..k-1, of a word of coefficient flags (k 0 to 64).
inline std::uint64_t bitsFrom(int k) { return k >= 64 ? 0 : ~std::uint64_t{0} << k; }
inline std::uint64_t bitsBelow(int k) { return k >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1; }

// Refines the coefficients of a block whose bits are set, lowest first.
inline void refineBits(JpegBitReader& reader, std::int16_t* block, std::uint64_t which, int p1) {
  for (; which; which &= which - 1) refine(reader, block[std::countr_zero(which)], p1);
}

}  // namespace

DecodeStatus JpegDecoder::invalid(const char* message) {
  state_.fail(message);
  return DecodeStatus::Invalid;
}

int JpegDecoder::scanKind() const {
  if (!state_.progressive) return kSequential;
  if (state_.ss == 0) return state_.ah == 0 ? kDcFirst : kDcRefine;
  return state_.ah == 0 ? kAcFirst : kAcRefine;
}

void JpegDecoder::prepareMultipliers() {
  for (std::uint8_t id : state_.frameComponents) {
    CImageJpegChannelDef& c = *state_.components[id];
    c.multipliers = inverseMultipliers(state_.quant[c.quantTable]);
  }
}

bool JpegDecoder::proceed(std::size_t consumed) {
  if (!progress_) return true;
  const std::size_t size = std::max<std::size_t>(dataSize_, 1);
  return progress_(static_cast<int>(std::min(consumed, size) * kDecodedPercent / size));
}

DecodeStatus JpegDecoder::decode(std::span<const std::uint8_t> data, bool requireStartOfImage,
                                 DecodeProgress progress) {
  sink_ = nullptr;
  return run(data, requireStartOfImage, std::move(progress));
}

DecodeStatus JpegDecoder::decodeStrips(std::span<const std::uint8_t> data, bool requireStartOfImage,
                                       DecodeProgress progress, StripSink sink) {
  sink_ = std::move(sink);
  const DecodeStatus status = run(data, requireStartOfImage, std::move(progress));
  sink_ = nullptr;
  // A picture too large is too large without a sink as well.
  const bool answered =
      status == DecodeStatus::Ok || status == DecodeStatus::Cancelled || status == DecodeStatus::TooLarge;
  return answered ? status : DecodeStatus::NeedsPlanes;
}

bool JpegDecoder::scanCoversFrame() const {
  const auto& scan = state_.scanComponents;
  return scan.size() == state_.frameComponents.size() &&
         std::all_of(state_.frameComponents.begin(), state_.frameComponents.end(),
                     [&](std::uint8_t id) { return std::find(scan.begin(), scan.end(), id) != scan.end(); });
}

bool JpegDecoder::emitStrip(int mcuRow) {
  const JpegCodecState& s = state_;
  std::array<DecodedPlane, 3> strip{};
  const auto& ids = s.frameComponents;
  for (std::size_t i = 0; i < ids.size() && i < strip.size(); ++i) {
    const CImageJpegChannelDef& c = *s.components[ids[i]];
    strip[i] = {c.samples.data(), c.sampleStride(), c.horizontalSubsampling, c.verticalSubsampling};
  }
  // An MCU row is 8 rows of blocks of each of its components' rows of blocks.
  const CImageJpegChannelDef& first = *s.components[ids[0]];
  const int rows = 8 * first.stripBlockRows * first.verticalSubsampling;
  const int top = mcuRow * rows;
  return sink_(strip, top, std::min(top + rows, s.height));
}

bool JpegDecoder::skipStrips(int from) {
  // What a whole-plane decode leaves in MCUs no data reaches: grey samples.
  JpegCodecState& s = state_;
  for (int mcu = from; mcu < s.mcuCounter; ++mcu) {
    const int col = mcu % s.mcusAcross, row = mcu / s.mcusAcross;
    for (std::uint8_t id : s.frameComponents) {
      CImageJpegChannelDef& c = *s.components[id];
      // A lone component's MCU is one block, as decodeMcus codes it.
      const bool lone = s.frameComponents.size() == 1;
      const int across = lone ? 1 : c.horizontalFactor, down = lone ? 1 : c.verticalFactor;
      for (int v = 0; v < down; ++v)
        for (int h = 0; h < across; ++h) {
          std::uint8_t* block = c.blockSamples(col * across + h, row * down + v);
          for (int y = 0; y < 8; ++y)
            std::fill_n(block + static_cast<std::size_t>(y) * c.sampleStride(), 8, 128);
        }
    }
    if ((mcu + 1) % s.mcusAcross == 0 && !emitStrip(row)) return false;
  }
  return true;
}

DecodeStatus JpegDecoder::run(std::span<const std::uint8_t> data, bool requireStartOfImage,
                              DecodeProgress progress) {
  state_.reset();
  state_.stripPlanes = static_cast<bool>(sink_);
  progress_ = std::move(progress);
  dataSize_ = data.size();
  complete_.fill(false);
  planes_ = {};
  std::size_t pos = 0;
  if (requireStartOfImage) {
    if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) {
      state_.fail("not a JPEG file");
      return DecodeStatus::NotJpeg;
    }
    pos = 2;
  }
  JpegBitReader reader;
  std::uint8_t pending = 0;  // a marker the entropy reader already met
  bool multipliersStale = true;
  while (!state_.endOfImage) {
    if (pending || state_.mcuCounter >= state_.mcuCount || state_.restartDue()) {
      std::uint8_t marker = pending;
      pending = 0;
      if (!marker && !findMarker(data, pos, marker)) return endOfData();
      // A strip decode takes one sequential scan of every component, its
      // MCUs in order: no second scan, no progressive frame; MCUs that a
      // restart skips stay grey.
      const int counter = state_.mcuCounter;
      if (sink_ && marker == kSos && (state_.scanSeen || state_.progressive))
        return DecodeStatus::NeedsPlanes;
      ByteCursor file(data);
      file.seek(pos);
      if (!segments_.find(marker).Read(state_, file, marker))
        return state_.tooLarge ? DecodeStatus::TooLarge : invalid("invalid JPEG segment");
      pos = file.position();
      if (sink_ && marker == kSos && !scanCoversFrame()) return DecodeStatus::NeedsPlanes;
      if (sink_ && marker != kSos && state_.mcuCounter != counter && !skipStrips(counter))
        return DecodeStatus::NeedsPlanes;
      multipliersStale = multipliersStale || marker == kDqt || marker == kSos;
      continue;
    }
    if (multipliersStale) prepareMultipliers();
    multipliersStale = false;
    reader.start(data, pos);
    Run run = Run::Done;
    switch (scanKind()) {
      case kSequential:
        run = decodeMcus<kSequential>(reader);
        break;
      case kDcFirst:
        run = decodeMcus<kDcFirst>(reader);
        break;
      case kDcRefine:
        run = decodeMcus<kDcRefine>(reader);
        break;
      case kAcFirst:
        run = decodeMcus<kAcFirst>(reader);
        break;
      default:
        run = decodeMcus<kAcRefine>(reader);
        break;
    }
    if (run == Run::BadCode && reader.overrun()) run = Run::Overrun;
    if (run == Run::BadCode) {
      state_.fail("invalid Huffman code in the entropy data");
      return DecodeStatus::BadCode;
    }
    if (run == Run::Corrupt) return invalid("corrupt entropy data");
    if (run == Run::Cancelled) return DecodeStatus::Cancelled;
    if (state_.mcuCounter >= state_.mcuCount)
      for (std::uint8_t id : state_.scanComponents) complete_[id] = true;
    pos = reader.position();
    pending = reader.marker();
    if (run == Run::Overrun && !pending) return endOfData();
  }
  return finish();
}

DecodeStatus JpegDecoder::endOfData() {
  // A progressive picture shows what its scans brought so far; a sequential
  // one is whole only when every component was coded completely.
  bool whole = state_.scanSeen && (state_.progressive ||
                                   std::all_of(state_.frameComponents.begin(), state_.frameComponents.end(),
                                               [this](std::uint8_t id) { return complete_[id]; }));
  if (!whole) {
    state_.fail("the JPEG data ends before the picture is complete");
    return DecodeStatus::Truncated;
  }
  return finish();
}

DecodeStatus JpegDecoder::finish() {
  if (!state_.frameSeen || !state_.scanSeen) {
    state_.fail("the JPEG data holds no picture");
    return DecodeStatus::Truncated;
  }
  const auto& ids = state_.frameComponents;
  if (state_.colour && (ids[1] != ids[0] + 1 || ids[2] != ids[1] + 1))
    return invalid("unsupported component identifiers");
  if (sink_ && state_.mcuCounter < state_.mcuCount) return DecodeStatus::NeedsPlanes;
  if (!proceed(dataSize_)) return DecodeStatus::Cancelled;
  if (sink_) return DecodeStatus::Ok;
  if (state_.progressive) {
    prepareMultipliers();
    for (std::uint8_t id : ids) {
      CImageJpegChannelDef& c = *state_.components[id];
      std::int16_t natural[64];
      for (int by = 0; by < c.blocksDown; ++by)
        for (int bx = 0; bx < c.blocksAcross; ++bx) {
          const std::int16_t* zigzag = c.block(bx, by);
          for (int k = 0; k < 64; ++k) natural[kZigzag[k]] = zigzag[k];
          kernels_->inverseDct(natural, c.multipliers, c.blockSamples(bx, by),
                               static_cast<std::ptrdiff_t>(c.sampleStride()));
        }
    }
  }
  for (std::size_t i = 0; i < ids.size() && i < planes_.size(); ++i) {
    const CImageJpegChannelDef& c = *state_.components[ids[i]];
    planes_[i] = {c.samples.data(), c.sampleStride(), c.horizontalSubsampling, c.verticalSubsampling};
  }
  return DecodeStatus::Ok;
}

template <int K>
JpegDecoder::Run JpegDecoder::decodeMcus(JpegBitReader& reader) {
  JpegCodecState& s = state_;
  std::array<CImageJpegChannelDef*, 4> comps{};
  const int count = static_cast<int>(s.scanComponents.size());
  for (int i = 0; i < count; ++i) comps[i] = s.components[s.scanComponents[i]].get();
  while (s.mcuCounter < s.mcuCount) {
    const int col = s.mcuCounter % s.mcusAcross, row = s.mcuCounter / s.mcusAcross;
    for (int i = 0; i < count; ++i) {
      CImageJpegChannelDef& c = *comps[i];
      if (count == 1) {
        const Run r = decodeBlock<K>(reader, c, col, row);
        if (r != Run::Done) return r;
        continue;
      }
      for (int v = 0; v < c.verticalFactor; ++v)
        for (int h = 0; h < c.horizontalFactor; ++h) {
          const Run r = decodeBlock<K>(reader, c, col * c.horizontalFactor + h, row * c.verticalFactor + v);
          if (r != Run::Done) return r;
        }
    }
    if (reader.overrun()) return Run::Overrun;
    ++s.mcuCounter;
    if constexpr (K == kSequential)
      if (sink_ && s.mcuCounter % s.mcusAcross == 0 && !emitStrip(s.mcuCounter / s.mcusAcross - 1))
        return Run::Corrupt;
    // Once per MCU row: often enough for a progress bar, rare enough to cost nothing.
    if (s.mcuCounter % s.mcusAcross == 0 && !proceed(reader.position())) return Run::Cancelled;
    if (s.restartDue()) break;
  }
  return Run::Done;
}

// One decoder per kind of scan; the kind is known per scan, so the MCU loop
// is compiled once for each.
template <int K>
JpegDecoder::Run JpegDecoder::decodeBlock(JpegBitReader& reader, CImageJpegChannelDef& c, int bx, int by) {
  if constexpr (K == kSequential)
    return decodeSequentialBlock(reader, c, bx, by);
  else if constexpr (K == kDcFirst)
    return decodeDcFirst(reader, c, bx, by);
  else if constexpr (K == kDcRefine)
    return refineDc(reader, c, bx, by);
  else if constexpr (K == kAcFirst)
    return decodeAcFirst(reader, c, bx, by);
  else
    return refineAc(reader, c, bx, by);
}

// A block's Huffman codes are read from a copy of the scan's reader, which
// the compiler can keep in registers; the copy goes back on every return.
class JpegDecoder::BlockReader {
 public:
  explicit BlockReader(JpegBitReader& shared) : shared_(shared), reader_(shared) {}
  ~BlockReader() { shared_ = reader_; }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  JpegBitReader* operator->() { return &reader_; }
  JpegBitReader& operator*() { return reader_; }

 private:
  JpegBitReader& shared_;
  JpegBitReader reader_;
};

// The DC difference of a block, added to the component's predictor.
inline JpegDecoder::Run JpegDecoder::decodeDcDifference(JpegBitReader& reader, CImageJpegChannelDef& c) {
  int diff = 0;
  const int size = reader.decodeValue(state_.dcTable[c.dcTable], diff);
  if (size < 0) return Run::BadCode;
  if (size > 11) return Run::Corrupt;
  c.dcPredictor = std::clamp(c.dcPredictor + diff, -32768, 32767);
  return Run::Done;
}

// A sequential frame's block: all 64 coefficients, transformed at once.
inline JpegDecoder::Run JpegDecoder::decodeSequentialBlock(JpegBitReader& shared, CImageJpegChannelDef& c,
                                                           int bx, int by) {
  BlockReader reader(shared);
  std::int16_t coef[64];
  std::fill(coef, coef + 64, std::int16_t{0});
  if (const Run r = decodeDcDifference(*reader, c); r != Run::Done) return r;
  coef[0] = static_cast<std::int16_t>(c.dcPredictor);
  const JpegHuffmanDecodeTable& ac = state_.acTable[c.acTable];
  for (int k = 1; k < 64;) {
    int value = 0;
    const int rs = reader->decodeValue(ac, value);
    if (rs < 0) return Run::BadCode;
    const int run = rs >> 4, sz = rs & 15;
    if (sz) {
      k += run;
      if (k > 63) return Run::Corrupt;
      coef[kZigzag[k]] = static_cast<std::int16_t>(value);
      ++k;
    } else if (run == 15) {
      k += 16;
      if (k > 64) return Run::Corrupt;
    } else {
      break;
    }
  }
  kernels_->inverseDct(coef, c.multipliers, c.blockSamples(bx, by),
                       static_cast<std::ptrdiff_t>(c.sampleStride()));
  return Run::Done;
}

// A progressive frame's blocks hold their coefficients in zigzag order until
// the transform, so that a scan's band is contiguous.

// The first scan of the DC coefficients: the high bits from Al up.
inline JpegDecoder::Run JpegDecoder::decodeDcFirst(JpegBitReader& shared, CImageJpegChannelDef& c, int bx,
                                                   int by) {
  BlockReader reader(shared);
  if (const Run r = decodeDcDifference(*reader, c); r != Run::Done) return r;
  c.block(bx, by)[0] = clamp16(c.dcPredictor * (1 << state_.al));
  return Run::Done;
}

// A later DC scan: one more bit, read straight from the scan's reader.
inline JpegDecoder::Run JpegDecoder::refineDc(JpegBitReader& reader, CImageJpegChannelDef& c, int bx,
                                              int by) {
  std::int16_t* coef = c.block(bx, by);
  if (reader.bit()) coef[0] = static_cast<std::int16_t>(coef[0] | (1 << state_.al));
  return Run::Done;
}

// The first scan of a band of AC coefficients; a block inside an
// end-of-band run reads nothing.
inline JpegDecoder::Run JpegDecoder::decodeAcFirst(JpegBitReader& shared, CImageJpegChannelDef& c, int bx,
                                                   int by) {
  JpegCodecState& s = state_;
  if (s.eobRun > 0) {
    --s.eobRun;
    return Run::Done;
  }
  BlockReader reader(shared);
  std::int16_t* coef = c.block(bx, by);
  const JpegHuffmanDecodeTable& ac = s.acTable[c.acTable];
  for (int k = s.ss; k <= s.se; ++k) {
    int value = 0;
    const int rs = reader->decodeValue(ac, value);
    if (rs < 0) return Run::BadCode;
    const int run = rs >> 4, sz = rs & 15;
    if (sz) {
      k += run;
      if (k > s.se) return Run::Corrupt;
      coef[k] = clamp16(value * (1 << s.al));
    } else if (run == 15) {
      k += 15;
      if (k > s.se) return Run::Corrupt;
    } else {
      s.eobRun = (1 << run) - 1;
      if (run) s.eobRun += static_cast<int>(reader->bits(run));
      break;
    }
  }
  return Run::Done;
}

// A later scan of a band of AC coefficients: one more bit of each non-zero
// one, and the coefficients that become non-zero with this bit.
inline JpegDecoder::Run JpegDecoder::refineAc(JpegBitReader& shared, CImageJpegChannelDef& c, int bx,
                                              int by) {
  JpegCodecState& s = state_;
  BlockReader reader(shared);
  std::int16_t* coef = c.block(bx, by);
  const int p1 = 1 << s.al;
  int k = s.ss;
  // The band's non-zero coefficients as bits: refinement never makes one
  // zero, so the word stays true as new values go in.
  std::uint64_t nonZero = nonZeroMask(coef) & bitsFrom(s.ss) & bitsBelow(s.se + 1);
  if (s.eobRun == 0) {
    const JpegHuffmanDecodeTable& ac = s.acTable[c.acTable];
    for (; k <= s.se; ++k) {
      // A new coefficient of magnitude one; a size other than 1 is corrupt
      // data that is read as 1, as far as the sign bit goes. The one-lookup
      // decode serves the sizes 0 and 1, whose extra bits are just that.
      int rs = 0, value = 0;
      const std::int32_t entry = ac.fast(reader->peek(JpegHuffmanDecodeTable::kFastBits));
      if (entry && (entry & 0xE00) == 0) {
        reader->skip(entry & 0xFF);
        rs = (entry >> 8) & 0xFF;
        value = (entry >> 16) * p1;
      } else {
        rs = reader->decode(ac);
        if (rs < 0) return Run::BadCode;
        if (rs & 15) value = reader->bit() ? p1 : -p1;
      }
      const int run = rs >> 4;
      if ((rs & 15) == 0 && run != 15) {
        s.eobRun = 1 << run;
        if (run) s.eobRun += static_cast<int>(reader->bits(run));
        break;
      }
      // Skip `run` coefficients that are still zero, refining the non-zero
      // ones on the way; the new value goes to the zero after them (past
      // the band when there is none).
      const int next = std::min(nthSetBit(~nonZero & bitsFrom(k) & bitsBelow(s.se + 1), run), s.se + 1);
      refineBits(*reader, coef, nonZero & bitsFrom(k) & bitsBelow(next), p1);
      k = next;
      if (value) {
        if (k > s.se) return Run::Corrupt;
        coef[k] = static_cast<std::int16_t>(value);
        nonZero |= std::uint64_t{1} << k;
      }
    }
  }
  if (s.eobRun > 0) {
    if (k <= s.se) refineBits(*reader, coef, nonZero & bitsFrom(k), p1);
    --s.eobRun;
  }
  return Run::Done;
}

}  // namespace jpeg
