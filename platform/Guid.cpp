/*
 * Converts GUIDs to and from text and their 16 stored bytes. Both text readers end in
 * guid_detail::parse, so narrow and wide text follow the same rules. The byte functions shift
 * values instead of copying memory, which makes the stored order independent of the host's.
 */
#include "platform/Guid.h"

#include <cstdio>

std::string guidToString(const GUID& g) {
  // 32 digits, 4 hyphens, 2 braces and the terminating zero make 39.
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

std::u16string guidToString16(const GUID& guid) {
  const std::string narrow = guidToString(guid);
  return std::u16string(narrow.begin(), narrow.end());
}

std::optional<GUID> guidFromString(std::string_view text) { return guid_detail::parse(text); }

std::optional<GUID> guidFromString(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) {
    // Checked before narrowing, since the cast would turn U+0141 into 'A'.
    if (c > 0x7F) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  return guid_detail::parse(narrow);
}

void guidToBytes(const GUID& g, BYTE out[16]) {
  // Data1 0x00020400 is stored as 00 04 02 00.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(g.Data1 >> (8 * i));
  out[4] = static_cast<BYTE>(g.Data2);
  out[5] = static_cast<BYTE>(g.Data2 >> 8);
  out[6] = static_cast<BYTE>(g.Data3);
  out[7] = static_cast<BYTE>(g.Data3 >> 8);
  for (int i = 0; i < 8; ++i) out[8 + i] = g.Data4[i];
}

GUID guidFromBytes(const BYTE in[16]) {
  GUID g{};
  g.Data1 = static_cast<DWORD>(in[0]) | static_cast<DWORD>(in[1]) << 8 | static_cast<DWORD>(in[2]) << 16 |
            static_cast<DWORD>(in[3]) << 24;
  g.Data2 = static_cast<WORD>(in[4] | in[5] << 8);
  g.Data3 = static_cast<WORD>(in[6] | in[7] << 8);
  for (int i = 0; i < 8; ++i) g.Data4[i] = in[8 + i];
  return g;
}
