// Seeds of the profile's text reader: a profile as the program writes it, and
// the forms a file that QSettings wrote or a user edited may take.

#include <string>

#include "gui/common/ProfileText.h"
#include "testing/builders/FuzzSeeds.h"

namespace {

// The doubled backslashes put escapes into the file as text, so \0 is two characters there and no
// zero byte ends the string early.
constexpr const char* kEdited =
    "; a comment\n"
    "[General]\n"
    "Top = level\n"
    "[Recent%20File%20List]\n"
    "File1=\"/w/a,b;c.qrw\"\n"
    "File2=tab\\there\\x41\\0101 ; comment\n"
    "File3=@@at\n"
    "File4=@Variant(\\0\\0\\0\\x7f)\n"
    "[%General]\n"
    "Sub\\Key=@String(text)\n"
    "[]\n"
    "empty=section\n"
    "[%U65E5%C3]\n"
    "k=\xe6\x97\xa5\xff\n"
    "no equals\n"
    "[unclosed\n";

}  // namespace

int main(int argc, char** argv) {
  return fixture::runFuzzSeeds(argc, argv, [](fixture::FuzzSeeds& seeds) {
    using qrn::gui::profileText;
    // Made by profileText itself, so the seed follows the writer's form. One literal is split
    // after \x01 because the hex escape would otherwise take the 9 as another digit.
    seeds.add("profile_text_fuzz", "written.conf",
              profileText({{u"Settings/WarnAdvancedCMOS", u"1"},
                           {u"Settings/BiosDefaultDir", u" /w/bios, folder "},
                           {u"Recent File List/File1", u"/w/\u00fcber \"q\"\\.qrw"},
                           {u"Recent File List/File2",
                            u"ctl\x01"
                            u"9\n@"},
                           {u"General/Key", u"@at"},
                           {u"Key", u"\xd800 lone"}}));
    seeds.add("profile_text_fuzz", "edited_lf.conf", kEdited);
    std::string crlf;
    // Only line ends change: each \n becomes \r\n, while every other byte, \xff included, is
    // copied as it is.
    for (const char* c = kEdited; *c; ++c) crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    seeds.add("profile_text_fuzz", "edited_crlf.conf", crlf);
  });
}
