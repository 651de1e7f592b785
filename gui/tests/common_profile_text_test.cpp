// The profile's text against Qt's own INI settings files as the oracle: what
// the profile writes, QSettings reads the same, and what QSettings wrote, the
// profile reads the same, for values that need escapes and quotes.

#include <QSettings>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GuiFixture.h"
#include "gui/common/ProfileText.h"

namespace gui_test {
namespace {

namespace fs = std::filesystem;
using qrn::gui::profileText;
using qrn::gui::ProfileValues;
using qrn::gui::readProfileText;

const ProfileValues kValues = {
    {u"Settings/WarnAdvancedCMOS", u"0"},
    {u"Settings/BiosDefaultDir", u"/w/bios folder"},
    {u"Recent File List/File1", u"/w/a,b;c=d.qrw"},
    {u"Recent File List/File2", u" leading and trailing "},
    {u"Recent File List/File3", u"quote\" and back\\slash"},
    {u"Recent File List/File4", u"tab\tnew\nline\rbell\a"},
    {u"Recent File List/File5",
     u"control\x01"
     u"7 then a digit"},
    {u"Recent File List/File6", u"/w/\u00fcber/\u65e5\u672c/\U0001F600.qrw"},
    {u"Recent File List/File7", u"@at the start"},
    {u"Recent File List/File8", u"@@two"},
    {u"Recent File List/File9", u""},
    {u"Key without a group", u"plain"},
    {u"General/Key", u"in a group named General"},
    {u"Group/Sub/Key", u"below the section"},
    {u"Group%/Odd key=", u"escaped key"},
};

class ProfileTextTest : public GuiFixture {
 protected:
  // A file of its own for each QSettings, which keeps files it has read.
  QString freshFile() { return qstr(folder() / std::to_string(++files_)); }
  static std::string contentOf(const QString& file) {
    std::ifstream in(file.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  int files_ = 0;
};

TEST_F(ProfileTextTest, WhatItWritesQSettingsReadsTheSame) {
  const QString file = freshFile();
  std::ofstream(file.toStdString(), std::ios::binary) << profileText(kValues);
  const QSettings oracle(file, QSettings::IniFormat);
  EXPECT_EQ(oracle.allKeys().size(), static_cast<qsizetype>(kValues.size()));
  for (const auto& [key, value] : kValues)
    EXPECT_EQ(oracle.value(QString::fromStdU16String(key)).toString(), QString::fromStdU16String(value))
        << QString::fromStdU16String(key).toStdString();
}

TEST_F(ProfileTextTest, WhatQSettingsWroteItReadsTheSame) {
  const QString file = freshFile();
  {
    QSettings oracle(file, QSettings::IniFormat);
    for (const auto& [key, value] : kValues)
      oracle.setValue(QString::fromStdU16String(key), QString::fromStdU16String(value));
    oracle.setValue(QStringLiteral("Typed/Size"), QSize(3, 4));  // not text: passed over
    oracle.sync();
    ASSERT_EQ(oracle.status(), QSettings::NoError);
  }
  EXPECT_EQ(readProfileText(contentOf(file)), kValues);
}

TEST_F(ProfileTextTest, LinesEndWithCrLfAndTheTextReadsBackWhole) {
  const std::string text = profileText(kValues);
  EXPECT_EQ(text.rfind("[General]\r\n", 0), 0u) << text;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_EQ(text[at - 1], '\r') << at;
  EXPECT_EQ(readProfileText(text), kValues);
}

TEST_F(ProfileTextTest, CommentsAndLinesOfNoKeyArePassedOver) {
  const ProfileValues read = readProfileText(
      "; a comment\n# another\nno equals sign\n[Settings]\n=no key\nKey = value ; and a comment\n"
      "Quoted = \"kept ; \"  \nBad=\\xZ\n[unclosed\nAfter=the line\n");
  EXPECT_EQ(read, (ProfileValues{{u"Settings/Key", u"value"},
                                 {u"Settings/Quoted", u"kept ; "},
                                 {u"Settings/Bad", u"Z"},
                                 {u"Settings/After", u"the line"}}));
}

// Whatever a file held, what was read is written so that it reads the same:
// an empty section, a section that spells General another way, a lone
// surrogate made by an escape, a key that ends with a slash.
TEST_F(ProfileTextTest, WhatItReadsItWritesBackTheSame) {
  const char* const texts[] = {
      "[]\nk=in an empty section\n",
      "[%general]\nk=a group named general\n[%67eneral]\nk=and another\n",
      "[S]\nk=\\xd800 lone\nl=\\xdc00\\x31\n",
      "[a\\b]\nc\\d=deeper\n[%2F]\nk=slash\n",
      "[S]\nk/=a key that ends with a slash\n",
      "[General]\nk\\=a group of no key\n",
  };
  for (const char* text : texts) {
    const ProfileValues read = readProfileText(text);
    EXPECT_FALSE(read.empty()) << text;
    EXPECT_EQ(readProfileText(profileText(read)), read) << text;
  }
}

}  // namespace
}  // namespace gui_test
