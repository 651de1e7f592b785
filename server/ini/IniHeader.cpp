#include "server/ini/IniHeader.h"

namespace IniHeader {
std::string Text() {
  std::string text;
  for (std::string_view line : Lines) text.append(line).append("\r\n");
  return text;
}

std::size_t Size() {
  std::size_t size = 1;
  for (std::string_view line : Lines) size += line.size() + 1;
  return size;
}
}  // namespace IniHeader
