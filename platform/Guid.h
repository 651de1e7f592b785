/*
 * Defines the GUID value type, its comparisons and the parser for its text. The parser is
 * constexpr, so makeGuid can turn literals into constants during compilation while guidFromString
 * uses the same code at run time. Text that does not fit gives an empty optional at run time and a
 * build error in makeGuid.
 */
#pragma once
// GUIDs with the platform's in-memory layout and its braced text form.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  // Orders by numeric field values and then by the bytes of Data4, in agreement with ==, so GUIDs
  // can be keys of ordered containers. It is not the order of the stored bytes, where Data1 is
  // little-endian.
  friend constexpr bool operator<(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    return false;
  }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};
constexpr GUID IID_NULL{};
constexpr GUID CLSID_NULL{};

namespace guid_detail {
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces.
constexpr std::optional<GUID> parse(std::string_view text) {
  // Braces count only as a pair: with just one the text has 37 characters and fails the length
  // test below.
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return std::nullopt;
  std::uint64_t hi = 0;
  BYTE bytes[8]{};
  int nibbles = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    const int d = hexDigit(text[i]);
    if (d < 0) return std::nullopt;
    // The first 16 digits collect in hi, which is later cut into Data1, Data2 and Data3; the other
    // 16 fill Data4, two to a byte. "00020400-0000-0000-C000-000000000046" gives Data1 0x00020400
    // and Data4 C0 00 00 00 00 00 00 46.
    if (nibbles < 16)
      hi = (hi << 4) | static_cast<std::uint64_t>(d);
    else
      bytes[(nibbles - 16) / 2] = static_cast<BYTE>((bytes[(nibbles - 16) / 2] << 4) | d);
    ++nibbles;
  }
  GUID g{};
  g.Data1 = static_cast<DWORD>(hi >> 32);
  g.Data2 = static_cast<WORD>(hi >> 16);
  g.Data3 = static_cast<WORD>(hi);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[i];
  return g;
}
}  // namespace guid_detail

// A GUID constant from its text; a malformed literal fails to compile.
consteval GUID makeGuid(std::string_view text) {
  const auto g = guid_detail::parse(text);
  // A throw cannot be evaluated at compile time, and that is what stops the build.
  if (!g) throw "malformed GUID literal";
  return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the platform formats it.
std::string guidToString(const GUID& guid);
std::u16string guidToString16(const GUID& guid);
std::optional<GUID> guidFromString(std::string_view text);
std::optional<GUID> guidFromString(std::u16string_view text);

// The 16 bytes of a GUID as stored in files: Data1-3 little-endian, then Data4.
void guidToBytes(const GUID& guid, BYTE out[16]);
GUID guidFromBytes(const BYTE in[16]);
