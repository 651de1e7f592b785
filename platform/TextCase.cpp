#include "platform/TextCase.h"

namespace {
// U+00D7 and U+00F7 are the multiplication and division signs, not letters.
constexpr char16_t kTimes = 0xD7;
constexpr char16_t kDivide = 0xF7;
}  // namespace

char16_t lowerCaseOf(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != kTimes))
    return static_cast<char16_t>(c + 0x20);
  return c;
}

char16_t upperCaseOf(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != kDivide))
    return static_cast<char16_t>(c - 0x20);
  return c;
}
