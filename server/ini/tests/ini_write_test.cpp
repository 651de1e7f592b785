// Opening, creating and saving files: the header, the line ends, the key
// placement, the statuses of the file operations and the free-space check.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>

#include "server/ini/IniLimits.h"
#include "server/ini/QuarnexParser.h"
#include "server/ini/tests/IniTestFolder.h"
#include "testing/ScopedFileSizeLimit.h"
#include "testing/builders/UnreadableFiles.h"

namespace {

// The comment block every new file opens with, as the bytes on disk.
const std::string kHeader =
    ";\r\n"
    "; qUarnex INI file\r\n"
    ";\r\n"
    ";\r\n"
    ";\r\n"
    ";\r\n"
    "; Warning: DO NOT REMOVE OR EDIT QUARNEL SECTIONS OR\r\n"
    ";          KEYWORDS.  Doing so may cause unexpected results.\r\n"
    ";          SMBIOS strings may be edited.  Refer to the \r\n"
    ";          qUarnex.CHM file for instructions.\r\n"
    ";\r\n";

// Gives a test its own folder, a parser of its own, and the status and text buffer that the calls
// fill. A later call given &status overwrites the value, so a check of status has to follow
// directly on the call it is about.
struct Writing : ::testing::Test {
  IniTestFolder folder;
  CQuarnexParser parser;
  int status = 0;
  char buffer[100] = {};

  // The query is set on the class, not on one parser, so it would outlast the test that set it.
  // The FreeSpace test installs a lambda that holds references to its own locals; it must be gone
  // before another test saves.
  void TearDown() override { CQuarnexParser::SetFreeSpaceQuery({}); }

  // Starts an empty file in memory under a path in the test folder; the disk is left as it is. The
  // checks are EXPECT because ASSERT returns without a value, which a function returning a string
  // cannot do.
  std::string open(const std::string& name) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(parser.OpenIniFile(path.c_str(), &status));
    EXPECT_EQ(status, IniStatus::Done);
    return path;
  }
  // A failing ASSERT leaves this helper and not the calling test, which runs on with the value
  // missing.
  void set(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(parser.SetStringValue(section, key, value, &status));
  }
};

TEST_F(Writing, NewFileWithoutValuesIsTheHeader) {
  const std::string path = open("settings.ini");
  EXPECT_FALSE(std::filesystem::exists(path)) << "only the save writes the file";
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_EQ(status, IniStatus::Done);
  // With no values set the file is exactly the header: 236 characters of text and 11 line ends of
  // two bytes, 258 bytes in all.
  EXPECT_EQ(IniTestFolder::Read(path), kHeader);
}

TEST_F(Writing, HeaderSizeCountsOneByteALineEndPlusOne) {
  // The three terms are the header's text, its 11 line ends at one byte apiece, and one more byte:
  // 248. That is less than the 258 bytes the same header takes on disk, where a line end is CR and
  // LF.
  EXPECT_EQ(CQuarnexParser::HeaderSize(), 236u + 11u + 1u);
}

TEST_F(Writing, SaveNeedsTheHeaderSizeOnTopOfTheFile) {
  open("settings.ini");
  set("System", "INIVersion", "2.7");
  ULONGLONG needed = 0;
  ASSERT_TRUE(parser.NeededBytes(&needed, &status));
  const std::string body = "[System]\r\nINIVersion=2.7\r\n";
  // The header counts twice, once as the size reported by HeaderSize and once as the bytes
  // written. Here that is 248 + 258 + 26 for the body, so 532 bytes.
  EXPECT_EQ(needed, CQuarnexParser::HeaderSize() + kHeader.size() + body.size());
}

TEST_F(Writing, SmallFileAsTheWorkspaceWritesIt) {
  const std::string path = open("settings.ini");
  set("System", "INIVersion", "2.7");
  set("ReferenceSystem", "ReferenceID", "abc");
  ASSERT_TRUE(parser.SetIntValue("ReferenceSystem", "ReferenceChecksum", 65243, &status));
  set("SMBIOS.Values", "SystemSerialNumber", "$PROMPT$, Serial number");
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  // Sections come out in the order in which they were first set, and keys likewise within them.
  // The integer is stored as plain decimal text, and the dollar signs, comma and blank in the last
  // value need no quoting.
  EXPECT_EQ(IniTestFolder::Read(path), kHeader +
                                           "[System]\r\n"
                                           "INIVersion=2.7\r\n"
                                           "[ReferenceSystem]\r\n"
                                           "ReferenceID=abc\r\n"
                                           "ReferenceChecksum=65243\r\n"
                                           "[SMBIOS.Values]\r\n"
                                           "SystemSerialNumber=$PROMPT$, Serial number\r\n");
}

// The calls switch between two sections, so a writer that simply appended lines would mix them up.
// Setting Count a second time replaces its value in place. A10 is set before A1 to show that keys
// are not sorted and that A1 is not taken for the longer name that begins with it.
TEST_F(Writing, NewKeysGoToTheEndOfTheirSection) {
  const std::string path = open("settings.ini");
  set("Therm.ZoneA", "TempLow(Celsius)", "0");
  set("Therm.ZoneB", "TempLow(Celsius)", "0");
  set("Therm.ZoneA", "TempDelta(Celsius)", "5");
  set("Therm.ZoneB", "TempDelta(Celsius)", "5");
  set("Therm.ZoneA", "Count", "1");
  set("Therm.ZoneA", "Count", "2");
  set("Therm.ZoneA", "A10", "10");
  set("Therm.ZoneA", "A1", "1");
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_EQ(IniTestFolder::Read(path), kHeader +
                                           "[Therm.ZoneA]\r\n"
                                           "TempLow(Celsius)=0\r\n"
                                           "TempDelta(Celsius)=5\r\n"
                                           "Count=2\r\n"
                                           "A10=10\r\n"
                                           "A1=1\r\n"
                                           "[Therm.ZoneB]\r\n"
                                           "TempLow(Celsius)=0\r\n"
                                           "TempDelta(Celsius)=5\r\n");
}

// Comments and blank lines ahead of [B] count as part of [A], even when they talk about B. The new
// key therefore lands after them, directly above the next section line.
TEST_F(Writing, KeyGoesAfterCommentsThatCloseItsSection) {
  const std::string path = folder.File("hand.ini");
  IniTestFolder::Write(path, "[A]\r\nx=1\r\n; about B\r\n\r\n[B]\r\ny=2\r\n");
  // OpenIniFile would start with an empty file here; this call reads the existing one. The
  // expected text has no header block, because writing a file that was read does not add one.
  ASSERT_TRUE(parser.OpenOrCreateIniFile(path.c_str(), false, &status));
  set("A", "z", "3");
  ASSERT_TRUE(parser.WriteIniFile(&status));
  EXPECT_EQ(IniTestFolder::Read(path), "[A]\r\nx=1\r\n; about B\r\n\r\nz=3\r\n[B]\r\ny=2\r\n");
}

TEST_F(Writing, LineWithoutLineEndDoesNotSwallowTheNextLine) {
  const std::string path = folder.File("tail.ini");
  // The last line has no CR LF on purpose. The writer has to supply it before adding a section;
  // otherwise the result would be "; last[B]", a comment, and k would end up in [A].
  IniTestFolder::Write(path, "[A]\r\n; last");
  ASSERT_TRUE(parser.OpenOrCreateIniFile(path.c_str(), false, &status));
  set("B", "k", "v");
  ASSERT_TRUE(parser.WriteIniFile(&status));
  EXPECT_EQ(IniTestFolder::Read(path), "[A]\r\n; last\r\n[B]\r\nk=v\r\n");
}

TEST_F(Writing, WhatTheWriterWroteReadsBack) {
  const std::string path = open("roundtrip.ini");
  set("Config.Info", "VariableCount", "2");
  set("Configuration.ImageData", "Data1", std::string(64, 'A').c_str());
  // Covers a negative number; the next value covers outer quotes that protect blanks at both ends.
  ASSERT_TRUE(parser.SetIntValue("Therm.ZoneA", "TempLow(Celsius)", -125, &status));
  set("SMBIOS.Values", "AssetTag", "\"  two words  \"");
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));

  CQuarnexParser reader;  // shares the in-memory file; reading replaces it
  ASSERT_TRUE(reader.OpenOrCreateIniFile(path.c_str(), false, &status));
  LONG value = 0;
  // The section was written as Therm.ZoneA and is asked for in lower case, so section names match
  // without regard to case.
  ASSERT_TRUE(reader.GetIntValue("therm.zonea", "TempLow(Celsius)", &value, &status));
  EXPECT_EQ(value, -125);
  ASSERT_TRUE(reader.GetStringValue("Configuration.ImageData", "Data1", buffer, sizeof buffer, &status));
  EXPECT_EQ(std::string(buffer), std::string(64, 'A'));
  ASSERT_TRUE(reader.GetStringValue("SMBIOS.Values", "AssetTag", buffer, sizeof buffer, &status));
  // Reading takes off the outer quotes and keeps the two blanks on either side of the words.
  EXPECT_STREQ(buffer, "  two words  ");
  ASSERT_TRUE(reader.WriteIniFile(&status, folder.File("again.ini").c_str()));
  // Writing what was read must give the same bytes. A quote, line end or header line that was lost
  // or doubled on the way in would show up here, even where the values above still read correctly.
  EXPECT_EQ(IniTestFolder::Read(folder.File("again.ini")), IniTestFolder::Read(path));
}

// Follows one existing file through open and save. The open empties only the copy in memory, and
// the old text stays on disk until the save replaces it with a bare header.
TEST_F(Writing, OpeningAnExistingFileStartsItAfreshInMemoryOnly) {
  const std::string path = folder.File("old.ini");
  IniTestFolder::Write(path, "[Old]\r\nk=1\r\n");
  ASSERT_TRUE(parser.OpenIniFile(path.c_str(), &status));
  EXPECT_EQ(IniTestFolder::Read(path), "[Old]\r\nk=1\r\n");
  // GetString returns true although the section is gone, so the status is what tells a caller that
  // nothing was found.
  ASSERT_TRUE(parser.GetString("Old", "k", buffer, sizeof buffer, &status, nullptr));
  EXPECT_EQ(status, IniStatus::SectionMissing);
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_EQ(IniTestFolder::Read(path), kHeader);
}

// The save writes a new file beside the old one and renames it over it: a
// save that fails part-way leaves the old file byte for byte, and no trace.
TEST_F(Writing, FailedSaveLeavesThePreviousFileWhole) {
  const std::string path = folder.File("settings.ini");
  std::string old = kHeader + "[System]\r\nINIVersion=2.6\r\n";
  while (old.size() < 1247) old += "; earlier settings\r\n";
  // The text so far is 258 bytes of header and 26 of settings; 49 padding lines of 20 bytes bring
  // it to 1264. Cutting at 1245 and adding CR LF gives exactly 1247 bytes that still end in a
  // whole line.
  old.resize(1245);
  old += "\r\n";
  IniTestFolder::Write(path, old);
  ASSERT_TRUE(parser.OpenIniFile(path.c_str(), &status));
  const std::string data(64, 'A');
  // The values alone come to 100 times 64, or 6400 bytes, far above the 2048 allowed below, so the
  // save is bound to break off part-way.
  for (int i = 0; i < 100; ++i)
    set("Configuration.ImageData", ("Data" + std::to_string(i)).c_str(), data.c_str());
  // The result is carried out of the block so that it is checked after the limit has been lifted.
  bool savedUnderTheLimit = true;
  {
    const fixture::ScopedFileSizeLimit limit(2048);  // the new text cannot be written
    savedUnderTheLimit = parser.SaveIniFile(&status, path.c_str());
  }
  EXPECT_FALSE(savedUnderTheLimit);
  EXPECT_EQ(status, IniStatus::CloseFailed);
  EXPECT_EQ(IniTestFolder::Read(path), old);
  // The folder must hold one entry, the old file; a leftover from the failed save would make it
  // two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
      << "no temporary file left";
  // The same parser saves again without the limit, which shows that the failure cost none of the
  // values in memory.
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_GT(IniTestFolder::Read(path).size(), 6400u);
}

TEST_F(Writing, BackslashesSeparateFolders) {
  std::filesystem::create_directory(folder.Path() / "sub");
  // On POSIX systems a backslash is an ordinary character in a file name. Unless the parser turned
  // it into a separator, the save would not reach the file inside sub that is read below.
  const std::string path = folder.Path().string() + "\\sub\\set.ini";
  ASSERT_TRUE(parser.OpenIniFile(path.c_str(), &status));
  set("S", "k", "v");
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_EQ(IniTestFolder::Read((folder.Path() / "sub" / "set.ini").string()), kHeader + "[S]\r\nk=v\r\n");
}

TEST_F(Writing, PathsAreWindows1252) {
  // The byte E9 is é in Windows-1252. The name on disk is UTF-8, where the same letter is the two
  // bytes C3 A9, so the path has to be converted before it reaches the file system.
  const std::string path = folder.File("caf\xE9.ini");
  ASSERT_TRUE(parser.OpenIniFile(path.c_str(), &status));
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "caf\xC3\xA9.ini"));
}

// The name has nine characters before the dot, the second one eight, which puts the limit between
// them. Opening raises no warning, since open() expects Done. The save returns true with a status
// other than Done, so callers must not take that status alone for a failure.
TEST_F(Writing, LongFileNameIsWrittenWithAWarning) {
  const std::string path = open("SETTINGS1.ini");
  set("S", "k", "v");
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_EQ(status, IniStatus::FileNameTooLong);
  EXPECT_EQ(IniTestFolder::Read(path), kHeader + "[S]\r\nk=v\r\n");
  ASSERT_TRUE(parser.WriteIniFile(&status, folder.File("SETTINGS.ini").c_str()));
  EXPECT_EQ(status, IniStatus::Done);
}

// One path that the open must refuse, with the status it must give. The name labels the case in
// the test output and may hold only letters and digits, as gtest requires of such labels.
struct PathCase {
  const char* name;
  std::string relative;  // under the test folder
  int openStatus;
};

class OpenRefused : public Writing, public ::testing::WithParamInterface<PathCase> {};

TEST_P(OpenRefused, CreatesNothing) {
  const std::string path = folder.File(GetParam().relative);
  EXPECT_FALSE(parser.OpenIniFile(path.c_str(), &status));
  EXPECT_EQ(status, GetParam().openStatus);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()) ||
              std::filesystem::is_directory(folder.Path() / GetParam().relative));
}

// In the last two cases the folder is missing as well, yet the answer is NoFileName: the lack of a
// name is reported ahead of the lack of a folder. The backslash form must behave like the slash
// form.
INSTANTIATE_TEST_SUITE_P(Cases, OpenRefused,
                         ::testing::Values(PathCase{"MissingFolder", "none/settings.ini",
                                                    IniStatus::FolderMissing},
                                           PathCase{"NoFileName", "none/", IniStatus::NoFileName},
                                           PathCase{"NoFileNameBackslash", "none\\", IniStatus::NoFileName}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening answers at once whether the save could write the file; it touches
// nothing, whatever the path names.
TEST_F(Writing, OpeningAnswersWhetherTheFileCouldBeCreated) {
  const fixture::UnreadableFiles paths(IniLimits::FileSize);
  // A file over the size limit is fine here because its old content is not read when it is opened
  // for a fresh start. The lookup uses at(), which throws for a kind not listed, so a kind added
  // to the builder cannot slip through unchecked.
  const std::map<std::string, int> expected{{"FIFO", IniStatus::CannotOpenFile},
                                            {"device", IniStatus::CannotOpenFile},
                                            {"folder", IniStatus::CannotOpenFile},
                                            {"over the limit", IniStatus::Done},
                                            {"missing", IniStatus::Done}};
  for (const auto& path : paths.paths()) {
    SCOPED_TRACE(path.kind);
    EXPECT_EQ(parser.OpenIniFile(path.ansi.c_str(), &status), expected.at(path.kind) == IniStatus::Done);
    EXPECT_EQ(status, expected.at(path.kind));
  }
  // The large file still has its full size, one byte over the limit, so the successful open did
  // not truncate it.
  EXPECT_EQ(std::filesystem::file_size(paths.folder() / "large.qrn"), IniLimits::FileSize + 1);
  EXPECT_FALSE(std::filesystem::exists(paths.folder() / "missing.qrn"));
  EXPECT_FALSE(parser.OpenIniFile("", &status));
  EXPECT_EQ(status, IniStatus::NoFileName);
}

// The create flag matters when the file is missing. With a file in place, true reads it just as
// false does, and its values are available at once.
TEST_F(Writing, OpenOrCreateKeepsAnExistingFile) {
  const std::string path = folder.File("keep.ini");
  IniTestFolder::Write(path, "[S]\r\nk=v\r\n");
  ASSERT_TRUE(parser.OpenOrCreateIniFile(path.c_str(), true, &status));
  EXPECT_EQ(IniTestFolder::Read(path), "[S]\r\nk=v\r\n");
  ASSERT_TRUE(parser.GetString("S", "k", buffer, sizeof buffer, &status, nullptr));
  EXPECT_STREQ(buffer, "v");
}

// Without the create flag a missing file is reported as NoFileName. With the flag, a missing
// folder is still refused rather than created, and a missing file exists in memory alone until it
// is saved.
TEST_F(Writing, OpenOrCreateOfAMissingFile) {
  const std::string path = folder.File("new.ini");
  EXPECT_FALSE(parser.OpenOrCreateIniFile(path.c_str(), false, &status));
  EXPECT_EQ(status, IniStatus::NoFileName);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(parser.OpenOrCreateIniFile(folder.File("none/new.ini").c_str(), true, &status));
  EXPECT_EQ(status, IniStatus::FolderMissing);
  ASSERT_TRUE(parser.OpenOrCreateIniFile(path.c_str(), true, &status));
  EXPECT_FALSE(std::filesystem::exists(path)) << "only the save writes the file";
  ASSERT_TRUE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_EQ(IniTestFolder::Read(path), kHeader);
}

// The path given to open() becomes the default target even though no such file existed to be read.
TEST_F(Writing, WriteGoesToTheLastFileReadByDefault) {
  const std::string path = open("default.ini");
  set("S", "k", "v");
  ASSERT_TRUE(parser.WriteIniFile(&status));
  EXPECT_EQ(IniTestFolder::Read(path), kHeader + "[S]\r\nk=v\r\n");
}

// The order of the steps matters, because set() fills the memory and ends the first kind of
// refusal. After it come the missing default path, the missing folder, and a folder standing where
// the file should go.
TEST_F(Writing, WriteRefusals) {
  EXPECT_FALSE(parser.WriteIniFile(&status, folder.File("empty.ini").c_str()));
  EXPECT_EQ(status, IniStatus::ListFailure);  // nothing in memory
  set("S", "k", "v");
  EXPECT_FALSE(parser.WriteIniFile(&status));  // no file read: no default path
  EXPECT_EQ(status, IniStatus::NoFileName);
  EXPECT_FALSE(parser.WriteIniFile(&status, folder.File("none/x.ini").c_str()));
  EXPECT_EQ(status, IniStatus::FolderMissing);
  std::filesystem::create_directory(folder.Path() / "dir");
  EXPECT_FALSE(parser.WriteIniFile(&status, folder.File("dir").c_str()));
  EXPECT_EQ(status, IniStatus::CannotOpenStream);
}

// How much room the faked disk has, measured against the need, and whether the save must then
// succeed.
struct SpaceCase {
  const char* name;
  long long spare;  // free bytes beyond what the save needs
  bool answer;
};

class FreeSpace : public Writing, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(FreeSpace, DecidesWhetherTheFileIsWritten) {
  const std::string path = open("space.ini");
  set("S", "k", "v");
  ULONGLONG needed = 0;
  ASSERT_TRUE(parser.NeededBytes(&needed, &status));
  std::string askedFolder;
  CQuarnexParser::SetFreeSpaceQuery([&](std::string_view folderText, ULONGLONG& bytes) {
    askedFolder = folderText;
    // A spare of -1 is converted to unsigned and wraps, so the sum is one less than needed. For
    // this file the need is 248 + 258 + 10, or 516 bytes: 516 free is enough and 515 is not.
    bytes = needed + GetParam().spare;
    return true;
  });
  EXPECT_EQ(parser.SaveIniFile(&status, path.c_str()), GetParam().answer);
  // The query is asked about the folder that will hold the file, with its closing slash, and not
  // about the file itself.
  EXPECT_EQ(askedFolder, folder.Path().string() + "/");
  if (GetParam().answer) {
    EXPECT_EQ(IniTestFolder::Read(path), kHeader + "[S]\r\nk=v\r\n");
  } else {
    EXPECT_EQ(status, IniStatus::NoMemory);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeSpace,
                         ::testing::Values(SpaceCase{"Plenty", 1000000, true}, SpaceCase{"Exactly", 0, true},
                                           SpaceCase{"OneByteShort", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Writing, FailingFreeSpaceQueryWritesNothing) {
  const std::string path = open("space.ini");
  set("S", "k", "v");
  // The query reports that it could not find out the free space. That counts as a refusal, not as
  // permission to write.
  CQuarnexParser::SetFreeSpaceQuery([](std::string_view, ULONGLONG&) { return false; });
  EXPECT_FALSE(parser.SaveIniFile(&status, path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
  // With the query still failing, the status names the missing folder, so that check takes
  // precedence.
  EXPECT_FALSE(parser.SaveIniFile(&status, folder.File("none/x.ini").c_str()));
  EXPECT_EQ(status, IniStatus::FolderMissing);
}

// Chooses which of the two loses its write bit; either must be enough to stop the save.
struct ReadOnlyCase {
  const char* name;
  bool folderReadOnly;  // else the file itself
};

class ReadOnlyTarget : public Writing, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Read-only is the owner write bit clear, also when the tests run as root,
// whom the permission check itself would let through.
TEST_P(ReadOnlyTarget, SaveRefusesAndLeavesTheOldFile) {
  const std::string path = open("locked.ini");
  const std::string old = "[Old]\r\nk=1\r\n";
  IniTestFolder::Write(path, old);
  set("S", "k", "v");
  // Renaming over a read-only file needs write access to the folder alone, so the file case passes
  // only if the save looks at the file's own permissions.
  const std::filesystem::path locked =
      GetParam().folderReadOnly ? folder.Path() : std::filesystem::path(path);
  // From here until the permissions are put back no ASSERT may be used: it would leave the test
  // with the folder still locked.
  const auto permissions = std::filesystem::status(locked).permissions();
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const bool saved = parser.SaveIniFile(&status, path.c_str());
  // The open below writes to the same status variable, so the save's answer is kept first. The
  // save reports CannotOpenStream, the open CannotOpenFile.
  const int savedStatus = status;
  CQuarnexParser another;
  const bool opened = another.OpenIniFile(path.c_str(), &status);
  std::filesystem::permissions(locked, permissions);
  EXPECT_FALSE(saved);
  EXPECT_EQ(savedStatus, IniStatus::CannotOpenStream);
  EXPECT_FALSE(opened) << "opening answers that the save could not write it";
  EXPECT_EQ(status, IniStatus::CannotOpenFile);
  EXPECT_EQ(IniTestFolder::Read(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
      << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyTarget,
                         ::testing::Values(ReadOnlyCase{"File", false}, ReadOnlyCase{"Folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
