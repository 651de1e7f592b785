/*
 * Turns four BCD bytes into a date text, writing to out only after the pointers and the month have
 * passed their checks.
 */
#include "server/release/BcdDate.h"

#include <cstdio>

HRESULT FormatBcdDate(const BYTE* date, std::u16string* out) {
  if (!date || !out) return E_POINTER;
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const BYTE month = date[2];
  int index = -1;
  if (month >= 0x01 && month <= 0x09) index = month - 1;
  // BCD skips from 0x09 to 0x10, so 0x10 maps to 9 (Oct), while 0x0A to 0x0F keep -1 and fail.
  if (month >= 0x10 && month <= 0x12) index = month - 0x10 + 9;
  if (index < 0) return E_FAIL;
  // BCD printed as hexadecimal; a malformed byte shows lower-case letters.
  char text[32];
  std::snprintf(text, sizeof text, "%x %s %02x%02x", date[3], kMonths[index], date[0], date[1]);
  const std::string narrow(text);
  *out = std::u16string(narrow.begin(), narrow.end());
  return S_OK;
}
