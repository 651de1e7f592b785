#pragma once
// Text helpers of the INI parser. Letter case is compared on ASCII letters only,
// as the DOS tool does; blanks are spaces only.

#include <string>
#include <string_view>

namespace IniText {
// A null text reads as empty.
inline std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }
std::string_view TrimBlanks(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
// Drops one pair of double quotes around the text, when it has them.
std::string_view Unquote(std::string_view text);
// The text after the first "=" of a line; false when the line has none.
bool TextAfterEquals(std::string_view line, std::string_view& rest);
// Copies at most size - 1 characters and a terminator; nothing when size is 0.
void CopyToBuffer(std::string_view text, char* buffer, std::size_t size);
}  // namespace IniText
