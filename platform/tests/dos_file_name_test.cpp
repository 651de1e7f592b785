/*
 * Fixes which names count as DOS 8.3 names and which problem is reported for the others. Each
 * table row is judged twice, as a file name with an optional extension and as a bare base name,
 * and the yes/no functions must agree with the functions that name the problem. A second test runs
 * through the first 256 code points to show exactly which characters are taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/DosFileName.h"

namespace {

struct NameCase {
  // A string object and not a pointer, so that a row can hold a NUL in the middle of its name.
  std::u16string name;
  DosNameProblem asFile;
  DosNameProblem asBase;
};

constexpr DosNameProblem kNone = DosNameProblem::None, kEmpty = DosNameProblem::Empty,
                         kLong = DosNameProblem::TooLong, kBad = DosNameProblem::BadCharacter,
                         kDevice = DosNameProblem::DeviceName;

std::string narrow(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(DosFileName, EachNameIsJudgedAsAFileAndAsABase) {
  // Where a name breaks several rules, the row fixes which one is reported. "ABCDEFGHI.BIO" is
  // TooLong as a file, but as a base its point is BadCharacter, which goes before length. ".INI"
  // has nothing before the point, so as a file it is Empty.
  const NameCase cases[] = {
      // Allowed, up to the edges.
      {u"A", kNone, kNone},
      {u"qUarnex", kNone, kNone},
      {u"ABCDEFGH", kNone, kNone},
      {u"ABCDEFGH.BIO", kNone, kBad},
      {u"abcdefgh.b", kNone, kBad},
      {u"rel_2.bio", kNone, kBad},
      {u"!#$()-@_", kNone, kNone},
      {u"_{}~.~!#", kNone, kBad},
      {u"0123.456", kNone, kBad},
      {u"COM0", kNone, kNone},
      {u"LPT10", kNone, kNone},
      {u"CONS.INI", kNone, kBad},
      {u"ACON", kNone, kNone},
      // Lengths.
      {u"", kEmpty, kEmpty},
      {u".INI", kEmpty, kBad},
      {u"ABCDEFGHI", kLong, kLong},
      {u"ABCDEFGHI.BIO", kLong, kBad},
      {u"ABC.BIOS", kLong, kBad},
      {u"QS-B450M-0412.bio", kLong, kBad},
      // Points.
      {u"A.B", kNone, kBad},
      {u"A.B.C", kBad, kBad},
      {u"NAME.", kBad, kBad},
      {u".", kEmpty, kBad},
      {u"..", kEmpty, kBad},
      // Characters.
      {u"a;b", kBad, kBad},
      {u"a=b", kBad, kBad},
      {u"a b", kBad, kBad},
      {u" ab", kBad, kBad},
      {u"my bios.bio", kBad, kBad},
      {u"50%off.bio", kBad, kBad},
      {u"a&b.bio", kBad, kBad},
      {u"a^b", kBad, kBad},
      {u"\u00DCn\u00EF", kBad, kBad},
      {u"bios.b\u00EFo", kBad, kBad},
      {u"a`b", kBad, kBad},
      {u"a+b", kBad, kBad},
      {u"a,b", kBad, kBad},
      {u"a[b]", kBad, kBad},
      {u"a|b", kBad, kBad},
      {u"a\"b", kBad, kBad},
      {u"a*b?", kBad, kBad},
      {u"a<b>", kBad, kBad},
      {u"a:b", kBad, kBad},
      // An apostrophe: a floppy written on Linux holds such a name under another alias.
      {u"it's", kBad, kBad},
      {u"!#$'()-@.bio", kBad, kBad},
      {u"BIOS.'", kBad, kBad},
      {u"../ESC", kEmpty, kBad},
      {u"a/../ESC", kBad, kBad},
      {u"sub\\ESC", kBad, kBad},
      {std::u16string(u"A\0B", 3), kBad, kBad},
      {u"A\tB", kBad, kBad},
      {u"A\r\nB", kBad, kBad},
      {u"\uFF21", kBad, kBad},  // a full-width A
      // Devices, in any case and with any extension.
      {u"CON", kDevice, kDevice},
      {u"con", kDevice, kDevice},
      {u"CON.INI", kDevice, kBad},
      {u"Prn.txt", kDevice, kBad},
      {u"AUX", kDevice, kDevice},
      {u"nul.bio", kDevice, kBad},
      {u"CLOCK$", kDevice, kDevice},
      {u"clock$.bat", kDevice, kBad},
      {u"COM1", kDevice, kDevice},
      {u"com9.log", kDevice, kBad},
      {u"LPT1", kDevice, kDevice},
      {u"Lpt9", kDevice, kDevice},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    EXPECT_EQ(dosFileNameProblem(c.name), c.asFile);
    EXPECT_EQ(dosBaseNameProblem(c.name), c.asBase);
    EXPECT_EQ(isDosFileName(c.name), c.asFile == kNone);
    EXPECT_EQ(isDosBaseName(c.name), c.asBase == kNone);
  }
}

// Every character of the first 256 code points: exactly the letters, digits
// and the eleven marks are taken.
TEST(DosFileName, OnlyTheAsciiSetIsTaken) {
  const std::u16string allowed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$()-@_{}~";
  for (char32_t code = 0; code < 0x100; ++code) {
    const auto c = static_cast<char16_t>(code);
    // The leading X keeps the name from being empty, and no device name has two characters, so the
    // second character alone decides.
    const std::u16string name{u'X', c};
    // find searches the 73 listed characters and not the terminator, so code 0 is expected to be
    // refused.
    EXPECT_EQ(isDosBaseName(name), allowed.find(c) != std::u16string::npos) << static_cast<unsigned>(code);
  }
}

}  // namespace
