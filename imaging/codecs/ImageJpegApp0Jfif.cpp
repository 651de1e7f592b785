#include "imaging/codecs/ImageJpegApp0Jfif.h"

bool CImageJpegApp0Jfif::Matches(std::uint8_t marker, const std::string* identifier) const {
  return marker == 0xE0 && identifier && *identifier == "JFIF";
}

bool CImageJpegApp0Jfif::ReadIdentified(jpeg::JpegCodecState& state, ByteCursor& file,
                                        std::uint8_t /*marker*/, const std::string& /*identifier*/) {
  ByteCursor body = Payload(file);
  std::uint8_t major = 0, minor = 0, units = 0;
  std::uint16_t x = 0, y = 0;
  if (!body.u8(major) || !body.u8(minor)) return state.fail("truncated JFIF segment");
  if (major != 1) return state.fail("unsupported JFIF version " + std::to_string(major));
  if (!body.u8(units) || !body.u16be(x) || !body.u16be(y)) return state.fail("truncated JFIF segment");
  const double perMillimetre = units == 1 ? 1.0 / 25.4 : (units == 2 ? 1.0 / 10.0 : 1.0);
  state.horizontalDensity = x * perMillimetre;
  state.verticalDensity = y * perMillimetre;
  file.seek(file.position() + body.position());
  return true;
}

void CImageJpegApp0Jfif::WriteSegment(const jpeg::JpegCodecState& state, ByteWriter& out,
                                      std::uint8_t marker) {
  WriteIdentified(out, marker, "JFIF", 9);
  out.u8(1).u8(2).u8(2);  // version 1.02, dots per centimetre
  out.u16be(static_cast<std::uint16_t>(static_cast<std::uint32_t>(state.horizontalDensity * 10)));
  out.u16be(static_cast<std::uint16_t>(static_cast<std::uint32_t>(state.verticalDensity * 10)));
  out.u8(0).u8(0);  // no thumbnail
}
