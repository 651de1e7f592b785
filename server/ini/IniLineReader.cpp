#include "server/ini/IniLineReader.h"

bool IniLineReader::Next(std::string& piece) {
  piece.clear();
  std::uint8_t byte = 0;
  while (piece.size() < maxLength_ && cursor_.u8(byte)) {
    if (byte == '\r' && cursor_.remaining() > 0 && cursor_.bytes()[cursor_.position()] == '\n') continue;
    piece.push_back(static_cast<char>(byte));
    if (byte == '\n') break;
  }
  return !piece.empty();
}
