// The DOS boot floppy's batch file and the call of it in autoexec.bat, as
// exact bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "OutputFixture.h"
#include "platform/DosFileName.h"

namespace workspace_test {
namespace {

// Runs DumpBatchToFloppy and ModifyAutoexecBatFile against a release folder and reads back the
// qrn.bat and autoexec.bat they leave there. Three of the tests are driven by tables: a row's
// arguments go into the call, then the result code and the bytes on disk are compared with the
// row. The remaining test walks combinations of switches in search of the longest line. The rows
// of a test share one workspace and one folder, so a written file outlives its row and is removed
// where a leftover would spoil a later check.
class WorkspaceBatchOutput : public modules_test::RegisteredComponents {};

constexpr LONG kSetupSmbiosTherm = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL;

struct BatchCase {
  const char* name;
  std::u16string biosName;
  LONG subsystemMask;
  LONG commandMask;
  const char* golden;                  // the whole file, or null
  std::vector<std::string> linesHeld;  // else lines (without CR LF) the file holds
  // Searched for in the text as a whole, so "-log=" here rules the switch out of the flash,
  // install and report steps at once.
  std::vector<std::string> piecesAbsent;
};

TEST_F(WorkspaceBatchOutput, BatchFileHoldsTheStepsTheArgumentsAskFor) {
  // In the command mask 1 asks for the log and 2 for the report, so 3 is both. A switch left out
  // keeps the spaces around it: with 2 the flash line ends "BIOS.BIO" and two spaces, with 3 it
  // ends "BIOS.BIO -log=SETUP.log" and one. The last row fills the DOS form exactly, with eight
  // characters, a point and three more.
  const BatchCase cases[] = {
      {"every step, with log and report", u"BIOS.BIO", kSetupSmbiosTherm, 3, "qrn_full.bat", {}, {}},
      {"no image, no component, no log or report", u"", 0, 0, "qrn_bare.bat", {}, {}},
      {"report without log",
       u"BIOS.BIO",
       SUB_SYS_MASK_CMOS,
       2,
       nullptr,
       {"quarnex flash -bio=BIOS.BIO  ", "quarnex install -config -ini=SETUP.ini  -reboot ",
        "quarnex report -txt=SETUP.txt "},
       {"-log="}},
      {"log without report, SMBIOS and modules",
       u"BIOS.BIO",
       SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX,
       1,
       nullptr,
       {"quarnex install -smbios -ini=SETUP.ini -log=SETUP.log -reboot ", "::Report", ":ReportEnd"},
       {"quarnex report", "-config", "-therm"}},
      {"the longest DOS names",
       u"!#$()-@_.{}~",
       kSetupSmbiosTherm,
       3,
       nullptr,
       {"quarnex flash -bio=!#$()-@_.{}~ -log=SETUP.log "},
       {}},
  };
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  const std::filesystem::path file = release.folder() / "qrn.bat";
  // Nothing removes qrn.bat between rows, so a call has to replace the old contents entirely. If
  // it appended, the bare golden of the second row would fail on the steps left by the first.
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed call must end the test here, or the checks below would read the file of the row
    // before.
    ASSERT_EQ(workspace->DumpBatchToFloppy(wide(release.folder()), CComBSTR(u"SETUP"), CComBSTR(c.biosName),
                                           c.subsystemMask, c.commandMask),
              S_OK);
    const std::string text = ini_test::fileText(file);
    if (c.golden) {
      EXPECT_EQ(text, ini_test::goldenText(std::string("server/workspace/tests/golden/") + c.golden));
    }
    // The line ends on both sides make this a match of a whole line, trailing spaces included. It
    // cannot match the first line of the file, which has no LF before it.
    for (const std::string& line : c.linesHeld)
      EXPECT_NE(text.find("\n" + line + "\r\n"), std::string::npos) << line;
    for (const std::string& piece : c.piecesAbsent) EXPECT_EQ(text.find(piece), std::string::npos) << piece;
  }
}

struct RefusedCase {
  const char* name;
  std::u16string folder;  // "." stands for the release folder
  std::u16string baseName;
  std::u16string biosName;
  LONG subsystemMask;
  HRESULT expected;
};

// The workspace is built with the setup component alone, so asking for the modules gives
// E_ACCESSDENIED. The other rows pass mask 0, which leaves the folder or a name as the reason for
// their E_FAIL.
TEST_F(WorkspaceBatchOutput, RefusedArgumentsWriteNoFile) {
  // The NUL row gives its length of 3 because a string built from the bare pointer would stop
  // after the A. Device names are refused in either case and with an extension, as "lpt1" and
  // "CON.BIO" show.
  const RefusedCase cases[] = {
      {"nine-letter base name", u".", u"SETTINGS1", u"BIOS.BIO", 0, E_FAIL},
      {"empty base name", u".", u"", u"BIOS.BIO", 0, E_FAIL},
      {"empty folder", u"", u"SETUP", u"BIOS.BIO", 0, E_FAIL},
      {"component not held", u".", u"SETUP", u"BIOS.BIO", SUB_SYS_MASK_FLEX, E_ACCESSDENIED},
      {"base name with &", u".", u"A&B", u"BIOS.BIO", 0, E_FAIL},
      {"base name with %", u".", u"%PATH%", u"BIOS.BIO", 0, E_FAIL},
      {"base name with NUL", u".", std::u16string(u"A\0B", 3), u"BIOS.BIO", 0, E_FAIL},
      {"base name with a space", u".", u"AB C", u"BIOS.BIO", 0, E_FAIL},
      {"base name with a leading space", u".", u" ABC", u"BIOS.BIO", 0, E_FAIL},
      {"base name up a folder", u".", u"../ESC", u"BIOS.BIO", 0, E_FAIL},
      {"base name up a folder with a backslash", u".", u"..\\ESC", u"BIOS.BIO", 0, E_FAIL},
      {"image name with |", u".", u"SETUP", u"BIOS.BIO|DEL *.*", 0, E_FAIL},
      {"image name with >", u".", u"SETUP", u"BIOS>NUL", 0, E_FAIL},
      {"image name with <", u".", u"SETUP", u"BIOS<IN", 0, E_FAIL},
      {"image name with ^", u".", u"SETUP", u"BI^OS", 0, E_FAIL},
      {"image name with a quote", u".", u"SETUP", u"\"BIOS\"", 0, E_FAIL},
      {"image name with an apostrophe", u".", u"SETUP", u"!#$'()-@.bio", 0, E_FAIL},
      {"base name with an apostrophe", u".", u"it's", u"BIOS.BIO", 0, E_FAIL},
      {"image name with a line end", u".", u"SETUP", u"BIOS.BIO\r\nformat a:", 0, E_FAIL},
      {"image name with a lone LF", u".", u"SETUP", u"BIOS.BIO\nDEL x", 0, E_FAIL},
      {"base name with a point", u".", u"A.B", u"BIOS.BIO", 0, E_FAIL},
      {"base name of two points", u".", u"..", u"BIOS.BIO", 0, E_FAIL},
      {"base name with ;", u".", u"a;b", u"BIOS.BIO", 0, E_FAIL},
      {"base name with =", u".", u"a=b", u"BIOS.BIO", 0, E_FAIL},
      {"base name beyond ASCII", u".", u"\u00DCn\u00EF", u"BIOS.BIO", 0, E_FAIL},
      {"base name of a device", u".", u"CON", u"BIOS.BIO", 0, E_FAIL},
      {"base name of a numbered device", u".", u"lpt1", u"BIOS.BIO", 0, E_FAIL},
      {"image name of 13 characters before the point", u".", u"SETUP", u"QS-B450M-0412.bio", 0, E_FAIL},
      {"image name with a space", u".", u"SETUP", u"my bios.bio", 0, E_FAIL},
      {"image name with %", u".", u"SETUP", u"50%off.bio", 0, E_FAIL},
      {"image name with &", u".", u"SETUP", u"a&b.bio", 0, E_FAIL},
      {"image name with a four-letter extension", u".", u"SETUP", u"BIOS.BIOS", 0, E_FAIL},
      {"image name of a device", u".", u"SETUP", u"CON.BIO", 0, E_FAIL},
      {"image name the code page lacks", u".", u"SETUP", u"B\u0142OS.BIO", 0, E_FAIL},
      {"image name in a folder", u".", u"SETUP", u"A:\\BIOS.BIO", 0, E_FAIL},
      {"image name of 107 characters", u".", u"SETUP", std::u16string(103, u'B') + u".BIO", 0, E_FAIL},
  };
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release, SUB_SYS_MASK_CMOS);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The path of the release folder is known only at run time, so the table holds a mark for it.
    const CComBSTR folder = c.folder == u"." ? wide(release.folder()) : CComBSTR(c.folder);
    EXPECT_EQ(
        workspace->DumpBatchToFloppy(folder, CComBSTR(c.baseName), CComBSTR(c.biosName), c.subsystemMask, 3),
        c.expected);
    // The file is not removed between rows, so the first row to fail here is the one whose call
    // wrote it.
    EXPECT_FALSE(std::filesystem::exists(release.folder() / "qrn.bat"));
  }
}

// DOS reads 127 characters of a batch line; the longest names the DOS rule
// takes must fit with every switch, and the server takes no longer one.
TEST_F(WorkspaceBatchOutput, NoLineIsLongerThanDosReads) {
  constexpr std::size_t kDosLine = 127;
  // Measures each line without its CR LF and steps two characters past it. The last line must end
  // in CR LF too. The ASSERT leaves only this lambda, not the test that calls it.
  const auto expectShortLines = [&](const std::string& text) {
    std::size_t longest = 0;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << "a line without CR LF";
      longest = std::max(longest, end - start);
      start = end + 2;
    }
    EXPECT_LE(longest, kDosLine);
  };
  const std::u16string longestBase(kDosBaseLength, u'B');
  const std::u16string longestBios = longestBase + u"." + std::u16string(kDosExtensionLength, u'E');
  // Confirms that the names built from the two length constants are still taken by the DOS rule;
  // otherwise the loops below would not be testing the limit.
  ASSERT_TRUE(isDosBaseName(longestBase));
  ASSERT_TRUE(isDosFileName(longestBios));
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  const std::filesystem::path file = release.folder() / "qrn.bat";
  for (const std::u16string& base : {longestBase, std::u16string(u"A")}) {
    for (const std::u16string& bios : {longestBios, std::u16string()}) {
      for (LONG subsystems = 0; subsystems <= SUB_SYS_MASK_OFFERED; ++subsystems) {
        // Counting up to the mask and skipping values with a foreign bit yields each combination
        // of the offered bits once. For a mask of binary 101 that would be 0, 1, 4 and 5.
        if (subsystems & ~SUB_SYS_MASK_OFFERED) continue;
        for (LONG commands = 0; commands <= 3; ++commands) {
          SCOPED_TRACE(std::to_string(subsystems) + " " + std::to_string(commands));
          ASSERT_EQ(workspace->DumpBatchToFloppy(wide(release.folder()), CComBSTR(base.c_str()),
                                                 CComBSTR(bios.c_str()), subsystems, commands),
                    S_OK);
          expectShortLines(ini_test::fileText(file));
        }
      }
    }
  }
  // One character more in the base, the image's base or its extension is refused by the same call.
  std::filesystem::remove(file);
  // Each pair breaks one limit by a single character and keeps the other parts at full length, so
  // the refusal can be put down to that part.
  for (const auto& [base, bios] :
       {std::pair{longestBase + u"B", longestBios}, std::pair{longestBase, u"B" + longestBios},
        std::pair{longestBase, longestBios + u"E"}}) {
    SCOPED_TRACE(std::to_string(base.size()) + " and " + std::to_string(bios.size()) + " characters");
    EXPECT_EQ(workspace->DumpBatchToFloppy(wide(release.folder()), CComBSTR(base.c_str()),
                                           CComBSTR(bios.c_str()), SUB_SYS_MASK_OFFERED, 3),
              E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // With no file there, the call creates one, so the lines measured are those it writes itself.
  // Removing a missing file is no error.
  std::filesystem::remove(release.folder() / "autoexec.bat");
  ASSERT_EQ(workspace->ModifyAutoexecBatFile(wide(release.folder())), S_OK);
  expectShortLines(ini_test::fileText(release.folder() / "autoexec.bat"));
}

// The three writes that make autoexec.bat call the batch file.
const std::string kCallAdded =
    "\r\n@echo off\r\n\r\n\r\n:: Call Tavix(R) Quarnel batch file.\r\n\r\nCall qrn.bat \r\n";

struct AutoexecCase {
  const char* name;
  // Tells a missing file from an empty one, since both have an empty before.
  bool exists;
  std::string before;
  bool callAdded;             // else the file stays as it was
  std::string keptPart = {};  // what the call follows, when it is not all of before
};

// The rows fix what counts as a call: qrn.bat in any mix of case, with or without a line end, on a
// line that has neither "::" nor REM and a space before it. One such line is enough, even beside a
// remark, while a longer name such as qrnx.bat does not count.
TEST_F(WorkspaceBatchOutput, AutoexecGetsTheCallOnlyWhenNoLineMakesIt) {
  const AutoexecCase cases[] = {
      {"missing: created with the call", false, "", true},
      {"a call in capitals", true, "PATH A:\\\r\nCALL QRN.BAT\r\n", false},
      {"a call in mixed case without a line end", true, "Call Qrn.Bat", false},
      {"the call as written before", true, kCallAdded, false},
      {"a call read without CR", true, "call qrn.bat\n", false},
      {"only a REM line", true, "REM call qrn.bat\r\n", true},
      {"only a rem line in lower case", true, "rem call qrn.bat\r\n", true},
      {"only a line with REM further on", true, "@ECHO OFF & REM qrn.bat\r\n", true},
      {"only a :: line", true, ":: call qrn.bat\r\n", true},
      {"REM without its space is no remark", true, "REM\tcall qrn.bat\r\n", false},
      {"other batch files", true, "call autoexec.bat\r\ncall qrnx.bat\r\n", true},
      {"a remark and a call", true, "REM qrn.bat\r\ncall qrn.bat\r\n", false},
      {"an empty file", true, "", true},
      {"a DOS end-of-file mark is dropped before the call", true, "PATH A:\\\r\n\x1A", true, "PATH A:\\\r\n"},
  };
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  const std::filesystem::path file = release.folder() / "autoexec.bat";
  for (const AutoexecCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the previous row, so that a row which expects none really starts without
    // one.
    std::filesystem::remove(file);
    if (c.exists) writeText(file, c.before);
    ASSERT_EQ(workspace->ModifyAutoexecBatFile(wide(release.folder())), S_OK);
    // Differs from before only in the row with the end-of-file mark. DOS stops reading a text file
    // at 0x1A, so a call placed after the mark would never run.
    const std::string kept = c.keptPart.empty() ? c.before : c.keptPart;
    EXPECT_EQ(ini_test::fileText(file), c.callAdded ? kept + kCallAdded : c.before);
    // A second call finds the first one's line.
    const std::string once = ini_test::fileText(file);
    // For rows that gained the call, this shows that the text just added is itself recognised, so
    // repeated runs do not pile up calls.
    ASSERT_EQ(workspace->ModifyAutoexecBatFile(wide(release.folder())), S_OK);
    EXPECT_EQ(ini_test::fileText(file), once);
  }
  EXPECT_EQ(workspace->ModifyAutoexecBatFile(CComBSTR(u"")), E_FAIL);
}

}  // namespace
}  // namespace workspace_test
