#pragma once
// Text conversions: UTF-16 (the platform's wide text), UTF-8 (Linux paths and
// Qt), and the one fixed 8-bit code page, Windows-1252, used for "ANSI" text.

#include <string>
#include <string_view>

std::string utf16ToUtf8(std::u16string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// Bytes of Windows-1252 to UTF-16; the five unassigned bytes map to the same code points.
std::u16string ansiToUtf16(std::string_view text);
char16_t ansiToUtf16(char byte);
// UTF-16 to Windows-1252; characters the code page lacks become '?'.
std::string utf16ToAnsi(std::u16string_view text);
