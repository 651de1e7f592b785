#pragma once
// The names a DOS machine can open from a medium: an 8.3 name of plain ASCII
// letters, digits and the few marks every DOS accepts, and no device name.
// The server's floppy output and the media run's copies both keep to it, so
// a batch line never names a file that DOS stores under another alias.

#include <string_view>

enum class DosNameProblem {
  None,
  Empty,         // no base (an empty name, or one starting with the point)
  TooLong,       // a base over 8 characters or an extension over 3
  BadCharacter,  // a character outside the set, a second point, a point in a base name or a bare point
  DeviceName,    // CON, PRN, AUX, NUL, CLOCK$, COM1-COM9 or LPT1-LPT9, with or without an extension
};

inline constexpr std::size_t kDosBaseLength = 8;
inline constexpr std::size_t kDosExtensionLength = 3;
// Beside the ASCII letters and digits. Not the apostrophe: the tools that
// write floppy images on Linux store a name holding one under another alias.
inline constexpr char16_t kDosNameMarks[] = u"!#$()-@_{}~";

// A base name alone (a prefix that takes its extension later): no point at all.
DosNameProblem dosBaseNameProblem(std::u16string_view name);
// A file name: a base, optionally a point and an extension of 1 to 3 characters.
DosNameProblem dosFileNameProblem(std::u16string_view name);

inline bool isDosBaseName(std::u16string_view name) {
  return dosBaseNameProblem(name) == DosNameProblem::None;
}
inline bool isDosFileName(std::u16string_view name) {
  return dosFileNameProblem(name) == DosNameProblem::None;
}
