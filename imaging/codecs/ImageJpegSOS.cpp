#include "imaging/codecs/ImageJpegSOS.h"

#include <algorithm>

namespace {

// The scan parameters T.81 allows for the frame's coding process.
bool validSpectrum(const jpeg::JpegCodecState& s) {
  if (s.ss > s.se || s.se > 63 || s.ah > 13 || s.al > 13) return false;
  if (!s.progressive) return s.ss == 0 && s.se == 63 && s.ah == 0 && s.al == 0;
  if (s.ss == 0 && s.se != 0) return false;                    // DC and AC never share a scan
  if (s.ss > 0 && s.scanComponents.size() != 1) return false;  // AC scans hold one component
  if (s.ah != 0 && s.al != s.ah - 1) return false;             // a refinement adds one bit
  return true;
}

// A refinement continues the band where the scans before it left every
// coefficient of every component; records the scan's Al for the next one.
bool continuesProgression(jpeg::JpegCodecState& s) {
  for (std::uint8_t id : s.scanComponents) {
    const CImageJpegChannelDef& c = *s.component(id);
    for (int k = s.ss; k <= s.se; ++k)
      if (s.ah != 0 && c.approximation[static_cast<std::size_t>(k)] != s.ah) return false;
  }
  for (std::uint8_t id : s.scanComponents) {
    CImageJpegChannelDef& c = *s.component(id);
    for (int k = s.ss; k <= s.se; ++k)
      c.approximation[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(s.al);
  }
  return true;
}

}  // namespace

bool CImageJpegSOS::Read(jpeg::JpegCodecState& state, ByteCursor& file, std::uint8_t /*marker*/) {
  if (!state.frameSeen) return state.fail("scan header before the frame header");
  if (!ReadLength(file)) return state.fail("truncated scan header");
  ByteCursor body = Payload(file);
  std::uint8_t count = 0;
  if (!body.u8(count)) return state.fail("truncated scan header");
  if (count < 1 || count > state.frameComponents.size()) return state.fail("invalid scan component count");
  state.scanComponents.clear();
  int blocksPerMcu = 0;
  for (int i = 0; i < count; ++i) {
    std::uint8_t id = 0, tables = 0;
    if (!body.u8(id) || !body.u8(tables)) return state.fail("truncated scan header");
    CImageJpegChannelDef* c = state.component(id);
    if (!c) return state.fail("scan component not in the frame");
    if (std::find(state.scanComponents.begin(), state.scanComponents.end(), id) != state.scanComponents.end())
      return state.fail("scan component listed twice");
    if ((tables >> 4) > 3 || (tables & 15) > 3) return state.fail("invalid Huffman table number");
    c->dcTable = tables >> 4;
    c->acTable = tables & 15;
    c->dcPredictor = 0;
    blocksPerMcu += c->horizontalFactor * c->verticalFactor;
    state.scanComponents.push_back(id);
  }
  if (count > 1 && blocksPerMcu > 10) return state.fail("too many blocks in an MCU");
  std::uint8_t ss = 0, se = 0, approximation = 0;
  if (!body.u8(ss) || !body.u8(se) || !body.u8(approximation)) return state.fail("truncated scan header");
  state.ss = ss;
  state.se = se;
  state.ah = approximation >> 4;
  state.al = approximation & 15;
  if (!validSpectrum(state)) return state.fail("invalid spectral selection or approximation");
  if (state.progressive && !continuesProgression(state))
    return state.fail("refinement scan does not continue the scans before it");
  for (std::uint8_t id : state.scanComponents) {
    const CImageJpegChannelDef& c = *state.component(id);
    if (state.ss == 0 && state.ah == 0 && !state.dcTable[c.dcTable].defined())
      return state.fail("scan uses an undefined DC table");
    if (state.se > 0 && !state.acTable[c.acTable].defined())
      return state.fail("scan uses an undefined AC table");
  }
  state.scanSeen = true;
  if (!state.setupScan()) return false;
  if (!SkipToEnd(file)) return state.fail("scan header overruns its length");
  return true;
}

void CImageJpegSOS::WriteSegment(const jpeg::JpegCodecState& state, ByteWriter& out, std::uint8_t marker) {
  WriteMarker(out, marker, 4 + 2 * state.scanComponents.size());
  out.u8(static_cast<std::uint8_t>(state.scanComponents.size()));
  for (std::uint8_t id : state.scanComponents) {
    out.u8(id);
    out.u8(static_cast<std::uint8_t>(state.components[id]->dcTable * 17));
  }
  out.u8(static_cast<std::uint8_t>(state.ss)).u8(static_cast<std::uint8_t>(state.se));
  out.u8(static_cast<std::uint8_t>(state.ah << 4 | state.al));
}
