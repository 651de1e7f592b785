// The settings INI file of a workspace: the whole file against its golden
// copy, the sections each mask writes, the reference checksum, and the file
// under a floppy's base name.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OutputFixture.h"
#include "server/workspace/ReferenceChecksum.h"

namespace workspace_test {
namespace {

// Has workspaces write their settings as INI text into a release folder and checks the result on
// disk. DumpIni takes a full path, DumpIniToFloppy a folder and a base name. The golden test
// compares the whole file, others look at section names or at which files exist, and the floppy
// test takes DumpIni's output for the same mask as its reference. Tests of refusals also check
// that nothing was written. The checksum test at the end needs no workspace.
class WorkspaceIniOutput : public modules_test::RegisteredComponents {};

// The section names of an INI text in file order.
std::vector<std::string> sectionsOf(const std::string& text) {
  std::vector<std::string> sections;
  // The line break is part of the search, so a bracket inside a value does not count as a section.
  // For "\r\n[System]" at 0 the closing bracket is at 9, and substr(3, 6) gives "System". Without
  // a closing bracket the rest of the text is taken and the loop ends, since a search from npos
  // finds nothing.
  for (std::size_t at = 0; (at = text.find("\r\n[", at)) != std::string::npos;) {
    const std::size_t end = text.find(']', at);
    sections.push_back(text.substr(at + 3, end - at - 3));
    at = end;
  }
  return sections;
}

TEST_F(WorkspaceIniOutput, ChangedWorkspaceWritesTheGoldenFile) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = changedWorkspace(release);
  const std::filesystem::path file = release.folder() / "settings.ini";
  ASSERT_EQ(workspace->DumpIni(wide(file), SUB_SYS_MASK_OFFERED, 0), S_OK);
  EXPECT_EQ(ini_test::fileText(file), ini_test::goldenText("server/workspace/tests/golden/settings.ini"));
  // A successful DumpIni also records where it wrote, and the getter must return that same path.
  CComBSTR iniPath;
  ASSERT_EQ(workspace->get_IniFilePath(&iniPath), S_OK);
  EXPECT_EQ(iniPath.view(), file.u16string());
}

struct MaskCase {
  const char* name;
  LONG mask;
  std::vector<std::string> sections;
};

// Mask 0 still writes the two identity sections, and the modules add no section of their own, so
// the first two rows expect the same list.
TEST_F(WorkspaceIniOutput, EachMaskWritesItsComponentsSectionsInOrder) {
  const std::vector<std::string> identity = {"System", "ReferenceSystem"};
  const MaskCase cases[] = {
      {"nothing", 0, identity},
      {"modules only", SUB_SYS_MASK_FLEX, identity},
      {"setup, SMBIOS and modules",
       SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX,
       {"System", "ReferenceSystem", "Config.Info", "Configuration.ImageData0", "Configuration.ImageData1",
        "SMBIOS.Values"}},
  };
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = release.folder() / "mask.ini";
    ASSERT_EQ(workspace->DumpIni(wide(file), c.mask, 0), S_OK);
    const std::string text = ini_test::fileText(file);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with test.
    EXPECT_EQ(text.rfind(";\r\n; qUarnex INI file\r\n", 0), 0u) << "the header block comes first";
    std::vector<std::string> sections = sectionsOf(text);
    // The fan-control sections are counted apart: they all start "Therm.".
    sections.erase(std::remove_if(sections.begin(), sections.end(),
                                  [](const std::string& s) { return s.rfind("Therm.", 0) == 0; }),
                   sections.end());
    // remove_if keeps the order of the names that stay, so this compares their order in the file
    // as well as their presence.
    EXPECT_EQ(sections, c.sections);
  }
}

TEST_F(WorkspaceIniOutput, ReplacesAnExistingFileWhole) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  const std::filesystem::path file = release.folder() / "old.ini";
  writeText(file, "[Old.Section]\r\nKept=no\r\n");
  ASSERT_EQ(workspace->DumpIni(wide(file), 0, 0), S_OK);
  const std::string text = ini_test::fileText(file);
  // Merging the new keys into the old file would leave this section behind.
  EXPECT_EQ(text.find("Old.Section"), std::string::npos);
  EXPECT_NE(text.find("[System]\r\nINIVersion=2.7\r\n"), std::string::npos);
}

TEST_F(WorkspaceIniOutput, RefusalsComeBeforeTheFileIsTouched) {
  ReleaseFolder release;
  const std::filesystem::path file = release.folder() / "refused.ini";
  CComPtr<IWorkspace> notBuilt = newWorkspace();
  EXPECT_EQ(notBuilt->DumpIni(wide(file), 0, 0), E_FAIL);
  CComPtr<IWorkspace> setupOnly = builtWorkspace(release, SUB_SYS_MASK_CMOS);
  // The workspace is built, but without SMBIOS, so asking for that part is refused with another
  // code than the E_FAIL of a workspace not built.
  EXPECT_EQ(setupOnly->DumpIni(wide(file), SUB_SYS_MASK_SMBIOS, 0), E_ACCESSDENIED);
  EXPECT_EQ(setupOnly->DumpIniToFloppy(wide(release.folder()), CComBSTR(u"SETUP"), SUB_SYS_MASK_SMBIOS),
            E_ACCESSDENIED);
  // A path the 8-bit code page cannot carry would become another file's name.
  EXPECT_EQ(
      setupOnly->DumpIni(CComBSTR((release.folder() / u"p\u0142.ini").u16string()), SUB_SYS_MASK_CMOS, 0),
      E_OUTOFMEMORY);
  EXPECT_FALSE(std::filesystem::exists(release.folder() / "p?.ini"));
  EXPECT_FALSE(std::filesystem::exists(file));
  // None of the refused calls may record a path, so the getter still answers an empty string.
  CComBSTR iniPath;
  ASSERT_EQ(setupOnly->get_IniFilePath(&iniPath), S_OK);
  EXPECT_EQ(iniPath.Length(), 0u);
}

// Two tests share this type. The first passes folder to the call, the second leaves it empty and
// uses a folder of its own.
struct FloppyCase {
  const char* name;
  std::u16string folder;  // "<tmp>" stands for the release folder
  std::u16string baseName;
  HRESULT expected;
};

TEST_F(WorkspaceIniOutput, FloppyFileIsTheBaseNameInTheFolder) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  std::u16string folder = release.folder().u16string();
  std::u16string backslashed = folder;
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  // SETTINGS with eight letters passes and SETTINGS1 with nine fails, which fixes the limit at
  // eight. The row of marks is eight characters long too.
  const FloppyCase cases[] = {
      {"five letters", folder, u"SETUP", S_OK},
      {"eight letters, folder with backslashes", backslashed, u"SETTINGS", S_OK},
      {"nine letters", folder, u"SETTINGS1", E_FAIL},
      {"a space inside", folder, u"SET UP", E_FAIL},
      {"a trailing space", folder, u"SETUP ", E_FAIL},
      {"the marks DOS takes", folder, u"!#$()-@_", S_OK},
      {"an apostrophe", folder, u"it's", E_FAIL},
      {"a point", folder, u"A.B", E_FAIL},
      {"a semicolon", folder, u"a;b", E_FAIL},
      {"an equals sign", folder, u"a=b", E_FAIL},
      {"a percent sign", folder, u"Q%1", E_FAIL},
      {"letters beyond ASCII", folder, u"\u00DCn\u00EF", E_FAIL},
      {"a device", folder, u"CON", E_FAIL},
      {"a device in lower case", folder, u"com1", E_FAIL},
      {"no base name", folder, u"", E_FAIL},
      {"no folder", u"", u"SETUP", E_FAIL},
  };
  for (const FloppyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = release.folder() / (c.baseName + u".ini");
    // A file from an earlier row would spoil the existence check: "five letters" writes SETUP.ini,
    // and "no folder" later expects that same file to be absent.
    std::filesystem::remove(file);
    EXPECT_EQ(workspace->DumpIniToFloppy(CComBSTR(c.folder), CComBSTR(c.baseName), SUB_SYS_MASK_CMOS),
              c.expected);
    EXPECT_EQ(std::filesystem::exists(file), c.expected == S_OK);
    if (c.expected != S_OK) continue;
    const std::filesystem::path direct = release.folder() / "direct.ini";
    ASSERT_EQ(workspace->DumpIni(wide(direct), SUB_SYS_MASK_CMOS, 0), S_OK);
    // The floppy file must not differ from a plain DumpIni with the same mask, whatever its base
    // name.
    EXPECT_EQ(ini_test::fileText(file), ini_test::fileText(direct));
  }
}

TEST_F(WorkspaceIniOutput, FloppyBaseNamesThatCouldLeaveTheFolderAreRefused) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  // The target lies one level below the release folder, so a file written by "../ESC" would land
  // where the test looks.
  const std::filesystem::path out = release.folder() / "out";
  // The subfolder must exist, or "sub/ESC" could fail merely because its folder is missing.
  std::filesystem::create_directories(out / "sub");
  // The explicit length 5 keeps the NUL and the X in the name. Taken as a plain literal it would
  // end at ESC, an ordinary name.
  const FloppyCase cases[] = {
      {"up a folder", {}, u"../ESC", E_FAIL},
      {"up a folder with a backslash", {}, u"..\\ESC", E_FAIL},
      {"into a folder below", {}, u"sub/ESC", E_FAIL},
      {"a NUL", {}, std::u16string(u"ESC\0X", 5), E_FAIL},
      {"two dots alone", {}, u"..", E_FAIL},
  };
  for (const FloppyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderFiles above = filesIn(release.folder()), below = filesIn(out / "sub");
    FolderFiles inOut = filesIn(out);
    EXPECT_EQ(workspace->DumpIniToFloppy(wide(out), CComBSTR(c.baseName), SUB_SYS_MASK_CMOS), c.expected);
    if (c.expected == S_OK) {
      EXPECT_TRUE(std::filesystem::exists(out / (c.baseName + u".ini")));
      inOut = filesIn(out);
    }
    EXPECT_EQ(filesIn(out), inOut);
    EXPECT_EQ(filesIn(release.folder()), above);
    EXPECT_EQ(filesIn(out / "sub"), below);
  }
}

struct ChecksumCase {
  std::string text;
  std::uint16_t checksum;
};

// The result is the negated sum in 16 bits: 65536 - 293 = 65243 for "abc". In the last row 'a'
// stands at index 256, which wraps to 0, so the sum is 32640 + 97 and the result 32799. Without
// the wrap 'a' would add 353 and give 32543.
TEST(ReferenceChecksum, SumsEachByteXorItsIndexAndNegates) {
  const ChecksumCase cases[] = {
      {"", 0},
      {"abc", 65243},                         // 97 + (98 ^ 1) + (99 ^ 2) = 293
      {std::string("\x01\x01", 2), 65535},    // 1 + 0
      {std::string(1, '\0'), 0},              // a sum of 0 stays 0
      {std::string(256, '\0') + "a", 32799},  // indexes taken mod 256: 0 ^ 0..255 is 32640, then 'a' ^ 0
  };
  for (const ChecksumCase& c : cases) EXPECT_EQ(referenceChecksum(c.text), c.checksum) << c.text;
}

}  // namespace
}  // namespace workspace_test
