#include "imaging/codecs/ImageJpegEntry.h"

#include <algorithm>

bool CImageJpegEntry::Read(jpeg::JpegCodecState& /*state*/, ByteCursor& file, std::uint8_t /*marker*/) {
  return ReadLength(file);
}

void CImageJpegEntry::WriteSegment(const jpeg::JpegCodecState& /*state*/, ByteWriter& out,
                                   std::uint8_t marker) {
  WriteMarker(out, marker, 0);
}

bool CImageJpegEntry::ReadLength(ByteCursor& file) {
  const std::size_t start = file.position();
  std::uint16_t length = 0;
  if (!file.u16be(length) || length < 2 || start + length > file.size()) return false;
  end_ = start + length;
  return true;
}

bool CImageJpegEntry::SkipToEnd(ByteCursor& file) const {
  if (end_ == 0) return true;
  if (file.position() > end_) return false;
  return file.seek(end_);
}

ByteCursor CImageJpegEntry::Payload(const ByteCursor& file) const {
  ByteCursor payload;
  if (end_ >= file.position()) file.sub(file.position(), end_ - file.position(), payload);
  return payload;
}

void CImageJpegEntry::WriteMarker(ByteWriter& out, std::uint8_t marker, std::size_t payloadLength) {
  out.u8(0xFF).u8(marker);
  if (payloadLength > 0) out.u16be(static_cast<std::uint16_t>(payloadLength + 2));
}

void CImageJpegEntry::WriteIdentified(ByteWriter& out, std::uint8_t marker, const std::string& identifier,
                                      std::size_t extraLength) {
  const std::size_t idLength = std::min<std::size_t>(identifier.size(), 255);
  out.u8(0xFF).u8(marker).u16be(static_cast<std::uint16_t>(2 + idLength + 1 + extraLength));
  for (std::size_t i = 0; i < idLength; ++i) out.u8(static_cast<std::uint8_t>(identifier[i]));
  out.u8(0);
}
