/*
 * Reads 8-bit strings from a cursor and converts them to UTF-16.
 */
#include "server/release/LegacyText.h"

#include "platform/TextCodec.h"

bool readLegacyBytes(ByteCursor& in, std::string& out) {
  out.clear();
  for (int i = 0; i < 256; ++i) {
    std::uint8_t byte = 0;
    // Input that runs out before a NUL or the 256th byte fails the read, leaving the bytes so far
    // in out.
    if (!in.u8(byte)) return false;
    if (byte == 0) return true;
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

bool readLegacyString(ByteCursor& in, std::u16string& out) {
  std::string bytes;
  if (!readLegacyBytes(in, bytes)) return false;
  out = ansiToUtf16(bytes);
  return true;
}
