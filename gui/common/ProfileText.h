#pragma once
// The profile's file as text, read and written as Qt's INI settings files
// are, so that the profile a QSettings INI file held before reads the same:
// "[Section]" lines, then "Key=Value" lines; a key "Group/Key" goes under
// [Group], one without a group under [General]. Keys escape other
// characters than letters, digits, '_', '-' and '.' as %XX (or %UXXXX), a
// '/' below the section as '\'; values escape '\', '"' and control
// characters, and are quoted when they hold ';', ',' or '=' or start or end
// with a space. A text value that starts with '@' is written with a second
// one, as QSettings keeps them apart from its typed values, which are not
// text and are passed over when read. No Qt here, so that the reader is
// fuzzed alone.

#include <map>
#include <string>
#include <string_view>

namespace qrn::gui {

// "Group/Key" to its text.
using ProfileValues = std::map<std::u16string, std::u16string>;

// `text` is UTF-8 (a sequence that is not becomes U+FFFD). Lines that are
// none of the above, and ";" comments, are passed over.
ProfileValues readProfileText(std::string_view text);

// UTF-8, [General] first and the other sections in the order of their
// names, each line ending with CR LF.
std::string profileText(const ProfileValues& values);

}  // namespace qrn::gui
