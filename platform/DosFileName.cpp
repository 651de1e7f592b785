/*
 * Sorts a name into the first problem found, or None. A file name is split at its first point; the
 * extension is judged here and the base goes through the same check as a base name alone.
 * Character and length tests run before the device test, so a name with several problems reports
 * only one.
 */
#include "platform/DosFileName.h"

#include <array>

namespace {

bool isDosNameCharacter(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
  // The view ends before the array's terminating zero, so a NUL character in a name is refused
  // too.
  return std::u16string_view(kDosNameMarks).find(c) != std::u16string_view::npos;
}

char16_t upperAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Only `text` is folded, so `upper` must already be in upper case.
bool equalsNoCase(std::u16string_view text, std::u16string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (upperAscii(text[i]) != upper[i]) return false;
  return true;
}

// DOS opens the device for any of these, whatever extension follows.
bool isDeviceName(std::u16string_view base) {
  constexpr std::array<std::u16string_view, 5> kDevices{u"CON", u"PRN", u"AUX", u"NUL", u"CLOCK$"};
  for (const std::u16string_view device : kDevices)
    if (equalsNoCase(base, device)) return true;
  // COM1 to COM9 and LPT1 to LPT9 match here; COM0 and COM10 do not.
  if (base.size() != 4 || base[3] < u'1' || base[3] > u'9') return false;
  return equalsNoCase(base.substr(0, 3), u"COM") || equalsNoCase(base.substr(0, 3), u"LPT");
}

// A bad character wins over excess length. An empty part passes, so callers test for emptiness
// themselves.
DosNameProblem partProblem(std::u16string_view part, std::size_t maxLength) {
  for (const char16_t c : part)
    if (!isDosNameCharacter(c)) return DosNameProblem::BadCharacter;
  return part.size() > maxLength ? DosNameProblem::TooLong : DosNameProblem::None;
}

}  // namespace

DosNameProblem dosBaseNameProblem(std::u16string_view name) {
  if (name.empty()) return DosNameProblem::Empty;
  if (const DosNameProblem problem = partProblem(name, kDosBaseLength); problem != DosNameProblem::None)
    return problem;
  return isDeviceName(name) ? DosNameProblem::DeviceName : DosNameProblem::None;
}

DosNameProblem dosFileNameProblem(std::u16string_view name) {
  // With "A.B.C" the extension becomes "B.C", whose point is refused as a bad character.
  const std::size_t point = name.find(u'.');
  if (point == std::u16string_view::npos) return dosBaseNameProblem(name);
  const std::u16string_view base = name.substr(0, point), extension = name.substr(point + 1);
  if (base.empty()) return DosNameProblem::Empty;
  // "NAME." would be stored as "NAME": the batch line would name another file than the copy's.
  if (extension.empty()) return DosNameProblem::BadCharacter;
  if (const DosNameProblem problem = partProblem(extension, kDosExtensionLength);
      problem != DosNameProblem::None)
    return problem;
  // Passing the base alone makes "CON.TXT" a DeviceName.
  return dosBaseNameProblem(base);
}
