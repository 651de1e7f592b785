#include "imaging/codecs/ImageJpegSOF.h"

#include "imaging/core/ImageSizeLimits.h"

namespace {

bool isPowerOfTwoFactor(int f) { return f == 1 || f == 2 || f == 4; }

const char* refusedKind(std::uint8_t marker) {
  switch (marker) {
    case 0xC3:
    case 0xC7:
    case 0xCB:
    case 0xCF:
      return "lossless";
    case 0xC5:
    case 0xC6:
    case 0xCD:
    case 0xCE:
      return "hierarchical";
    case 0xC9:
    case 0xCA:
      return "arithmetic-coded";
    default:
      return nullptr;
  }
}

}  // namespace

bool CImageJpegSOF::IsMarker(std::uint8_t marker) const {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool CImageJpegSOF::Read(jpeg::JpegCodecState& state, ByteCursor& file, std::uint8_t marker) {
  if (state.frameSeen) return state.fail("second frame header");
  state.lossless = marker == 0xC3;
  if (const char* kind = refusedKind(marker))
    return state.fail(std::string("unsupported ") + kind + " JPEG frame");
  if (!ReadLength(file)) return state.fail("truncated frame header");
  ByteCursor body = Payload(file);
  std::uint8_t precision = 0, count = 0;
  std::uint16_t height = 0, width = 0;
  if (!body.u8(precision) || !body.u16be(height) || !body.u16be(width) || !body.u8(count))
    return state.fail("truncated frame header");
  if (!state.withinLargest(width, height)) {
    state.tooLarge = true;
    return state.fail("JPEG picture larger than the largest taken");
  }
  if (precision != 8) return state.fail("unsupported " + std::to_string(precision) + "-bit JPEG frame");
  if (count != 1 && count != 3)
    return state.fail("unsupported JPEG frame with " + std::to_string(count) + " components");
  if (width == 0 || height == 0) return state.fail("JPEG frame without a size");
  if (!ImageSizeWithinLimits(width, height)) return state.fail("JPEG picture too large");

  state.frameComponents.clear();
  for (int i = 0; i < count; ++i) {
    std::uint8_t id = 0, sampling = 0, table = 0;
    if (!body.u8(id) || !body.u8(sampling) || !body.u8(table)) return state.fail("truncated frame header");
    const int h = sampling >> 4, v = sampling & 15;
    if (!isPowerOfTwoFactor(h) || !isPowerOfTwoFactor(v)) return state.fail("invalid sampling factors");
    if (table > 3) return state.fail("invalid quantisation table number");
    if (state.component(id)) return state.fail("duplicate component identifier");
    CImageJpegChannelDef& c = state.defineComponent(id);
    c.horizontalFactor = h;
    c.verticalFactor = v;
    c.quantTable = table;
    state.frameComponents.push_back(id);
  }
  state.frameSeen = true;
  state.frameMarker = marker;
  state.progressive = marker == 0xC2;
  state.precision = 8;
  state.width = width;
  state.height = height;
  state.colour = count != 1;
  if (!SkipToEnd(file)) return state.fail("frame header overruns its length");
  return true;
}

void CImageJpegSOF::WriteSegment(const jpeg::JpegCodecState& state, ByteWriter& out, std::uint8_t marker) {
  WriteMarker(out, marker, 6 + 3 * state.frameComponents.size());
  out.u8(static_cast<std::uint8_t>(state.precision));
  out.u16be(static_cast<std::uint16_t>(state.height)).u16be(static_cast<std::uint16_t>(state.width));
  out.u8(static_cast<std::uint8_t>(state.frameComponents.size()));
  for (int id = 0; id < 256; ++id) {
    const CImageJpegChannelDef* c = state.components[id].get();
    if (!c) continue;
    out.u8(static_cast<std::uint8_t>(id));
    out.u8(static_cast<std::uint8_t>(c->horizontalFactor << 4 | c->verticalFactor));
    out.u8(static_cast<std::uint8_t>(c->quantTable));
  }
}
