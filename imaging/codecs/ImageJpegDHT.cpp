#include "imaging/codecs/ImageJpegDHT.h"

namespace {

bool usedBySomeComponent(const jpeg::JpegCodecState& state, bool ac, int number) {
  for (std::uint8_t id : state.frameComponents) {
    const CImageJpegChannelDef& c = *state.components[id];
    if ((ac ? c.acTable : c.dcTable) == number) return true;
  }
  return false;
}

}  // namespace

bool CImageJpegDHT::Read(jpeg::JpegCodecState& state, ByteCursor& file, std::uint8_t /*marker*/) {
  if (!ReadLength(file)) return state.fail("truncated Huffman table segment");
  ByteCursor body = Payload(file);
  while (body.remaining() > 0) {
    std::uint8_t classNumber = 0;
    std::array<std::uint8_t, 16> counts{};
    body.u8(classNumber);
    const int tableClass = classNumber >> 4, number = classNumber & 15;
    if (tableClass > 1 || number > 3) return state.fail("invalid Huffman table number");
    int total = 0;
    for (auto& c : counts) {
      if (!body.u8(c)) return state.fail("truncated Huffman table segment");
      total += c;
    }
    if (total > 256) return state.fail("Huffman table with more than 256 symbols");
    std::span<const std::uint8_t> symbols;
    if (!body.bytes(static_cast<std::size_t>(total), symbols))
      return state.fail("truncated Huffman table segment");
    if (!state.defineHuffman(tableClass == 1, number, counts, {symbols.begin(), symbols.end()}))
      return state.fail("invalid Huffman table");
  }
  if (!SkipToEnd(file)) return state.fail("Huffman table segment overruns its length");
  return true;
}

void CImageJpegDHT::WriteSegment(const jpeg::JpegCodecState& state, ByteWriter& out, std::uint8_t marker) {
  for (int number = 0; number < 4; ++number) {
    for (bool ac : {false, true}) {
      const jpeg::HuffmanTableSpec& spec = ac ? state.acSpec[number] : state.dcSpec[number];
      if (!spec.defined || !usedBySomeComponent(state, ac, number)) continue;
      WriteMarker(out, marker, 17 + spec.symbols.size());
      out.u8(static_cast<std::uint8_t>((ac ? 1 : 0) << 4 | number));
      for (std::uint8_t c : spec.counts) out.u8(c);
      out.bytes(spec.symbols);
    }
  }
}
