// Whole-file reads and replacements: what a read refuses before it reads a
// byte, and that a replacement that fails leaves the old file as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/PosixFile.h"
#include "testing/builders/ScopedFileSizeLimit.h"
#include "testing/builders/UnreadableFiles.h"
#include "testing/faults/SyscallFaults.h"

namespace {
namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<BYTE> bytesOf(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PosixFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qrn-posix-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path file(const std::string& name) const { return folder_ / name; }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  fs::path folder_;
};

TEST(ReadWholeFile, RefusesWhatIsNoRegularFileOrTooLargeBeforeReadingIt) {
  constexpr std::uint64_t kLimit = 4096;
  const fixture::UnreadableFiles unreadable(kLimit);
  const std::map<std::string, int> expected{{"FIFO", kNotARegularFile},
                                            {"device", kNotARegularFile},
                                            {"folder", EISDIR},
                                            {"over the limit", kFileOverLimit},
                                            {"missing", ENOENT}};
  ASSERT_EQ(unreadable.paths().size(), expected.size());
  for (const auto& path : unreadable.paths()) {
    SCOPED_TRACE(path.kind);
    std::vector<BYTE> bytes{1, 2, 3};
    int error = 0;
    EXPECT_FALSE(readWholeFile(path.path.string(), bytes, error, kLimit));
    EXPECT_EQ(error, expected.at(path.kind));
    EXPECT_TRUE(isCannotOpenError(error));
    EXPECT_TRUE(bytes.empty());
  }
}

TEST_F(PosixFileTest, ReadsAFileOfExactlyTheLimit) {
  write(file("exact"), std::string(4096, 'x'));
  std::vector<BYTE> bytes;
  int error = 0;
  ASSERT_TRUE(readWholeFile(file("exact").string(), bytes, error, 4096));
  EXPECT_EQ(bytes.size(), 4096u);
  write(file("over"), std::string(4097, 'x'));
  EXPECT_FALSE(readWholeFile(file("over").string(), bytes, error, 4096));
  EXPECT_EQ(error, kFileOverLimit);
}

TEST_F(PosixFileTest, FailedReplacementLeavesTheOldFileAndNoTemporary) {
  const std::string old(1247, 'o');
  write(file("settings.ini"), old);
  int error = 0;
  bool replaced = true;
  {
    const fixture::ScopedFileSizeLimit limit(2048);  // the new content cannot be written
    replaced = replaceFile(file("settings.ini").string(), bytesOf(std::string(4000, 'n')), error);
  }
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(contents(file("settings.ini")), old);
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
}

TEST_F(PosixFileTest, AWriterFillsTheReplacementAndItsFailureLeavesTheOldFile) {
  write(file("settings.ini"), "old");
  int error = 0;
  const FileWriter failing = [](int fd, int& writeError) {
    EXPECT_EQ(::write(fd, "half", 4), 4);
    writeError = ENOSPC;
    return false;
  };
  EXPECT_FALSE(replaceFileWriting(file("settings.ini").string(), failing, error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(contents(file("settings.ini")), "old");
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
  const FileWriter writing = [](int fd, int&) { return ::write(fd, "new", 3) == 3; };
  ASSERT_TRUE(replaceFileWriting(file("settings.ini").string(), writing, error)) << error;
  EXPECT_EQ(contents(file("settings.ini")), "new");
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
}

TEST_F(PosixFileTest, ReplacementKeepsTheModeAndANewFileFollowsTheUmask) {
  write(file("kept"), "old");
  fs::permissions(file("kept"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  int error = 0;
  ASSERT_TRUE(replaceFile(file("kept").string(), bytesOf("new"), error));
  EXPECT_EQ(contents(file("kept")), "new");
  EXPECT_EQ(fs::status(file("kept")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const mode_t mask = ::umask(027);
  ASSERT_TRUE(replaceFile(file("new").string(), bytesOf("x"), error));
  ::umask(mask);
  EXPECT_EQ(fs::status(file("new")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A destination without Unix modes (FAT, FUSE mounts) refuses to set them, or
// to flush a file it keeps no modes of; the content still arrives. A failing
// disk still fails the replacement.
class ReplaceOnAnyFileSystem : public PosixFileTest,
                               public ::testing::WithParamInterface<fixture::CallRefusal> {};

TEST_P(ReplaceOnAnyFileSystem, IgnoresRefusedModesButNotFailingDisks) {
  write(file("settings.ini"), "old");
  int error = 0;
  bool replaced = false;
  {
    const fixture::ScopedCallFailure refused(GetParam().call, GetParam().error);
    replaced = replaceFile(file("settings.ini").string(), bytesOf("new"), error);
    ASSERT_GT(refused.refusals(), 0);
  }
  EXPECT_EQ(replaced, GetParam().succeeds) << error;
  EXPECT_EQ(contents(file("settings.ini")), GetParam().succeeds ? "new" : "old");
  if (!GetParam().succeeds) {
    EXPECT_EQ(error, GetParam().error);
  }
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReplaceOnAnyFileSystem,
                         ::testing::ValuesIn(fixture::destinationRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
  std::string replaced;                                    // the file that gets the new content
};

class ReplaceThroughLinks : public PosixFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ReplaceThroughLinks, ReplacesTheTargetAndKeepsTheLinks) {
  fs::create_directory(file("real"));
  write(file("real/settings.ini"), "old");
  for (const auto& [link, target] : GetParam().links) {
    fs::create_symlink(target == "<absolute>" ? file("real/settings.ini") : fs::path(target), file(link));
  }
  int error = 0;
  ASSERT_TRUE(replaceFile(file("settings.ini").string(), bytesOf("new"), error)) << error;
  EXPECT_EQ(contents(file(GetParam().replaced)), "new");
  for (const auto& link : GetParam().links) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file(link.first))));
  for (const auto& name : namesIn(file("real"))) EXPECT_EQ(name.find(".qrn-save"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ReplaceThroughLinks,
    ::testing::Values(LinkCase{"Relative", {{"settings.ini", "real/settings.ini"}}, "real/settings.ini"},
                      LinkCase{"Absolute", {{"settings.ini", "<absolute>"}}, "real/settings.ini"},
                      LinkCase{"Chain",
                               {{"middle.ini", "real/settings.ini"}, {"settings.ini", "middle.ini"}},
                               "real/settings.ini"},
                      LinkCase{"ToAMissingFile", {{"settings.ini", "real/new.ini"}}, "real/new.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixFileTest, LoopOfLinksIsRefusedAndCreatesNothing) {
  fs::create_symlink("b", file("a"));
  fs::create_symlink("a", file("b"));
  int error = 0;
  EXPECT_FALSE(replaceFile(file("a").string(), bytesOf("x"), error));
  EXPECT_EQ(error, ELOOP);
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"a", "b"}));
}

TEST_F(PosixFileTest, ReplacementOverAFolderFailsAndRemovesItsTemporary) {
  fs::create_directory(file("dir"));
  int error = 0;
  EXPECT_FALSE(replaceFile(file("dir").string(), bytesOf("x"), error));
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"dir"});
  EXPECT_TRUE(fs::is_empty(file("dir")));
}
// Read-only is the owner write bit clear, for a privileged caller too, whom
// the permission check alone lets through.
TEST_F(PosixFileTest, WriteRefusalAnswersBeforeAnythingIsTouched) {
  write(file("plain.txt"), "x");
  write(file("locked.txt"), "x");
  fs::permissions(file("locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directories(file("dir"));
  fs::create_directories(file("locked"));
  write(file("locked") / "inside.txt", "x");
  fs::permissions(file("locked"), fs::perms::owner_write, fs::perm_options::remove);
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    fs::path path;
    int refusal;
  } cases[] = {
      {"a new file", file("new.txt"), 0},
      {"a writable file", file("plain.txt"), 0},
      {"a read-only file", file("locked.txt"), EACCES},
      {"a new file in a read-only folder", file("locked") / "new.txt", EACCES},
      {"a file in a read-only folder", file("locked") / "inside.txt", EACCES},
      {"a missing folder", file("none") / "new.txt", ENOENT},
      {"a file standing for the folder", file("plain.txt") / "new.txt", ENOTDIR},
      {"a folder", file("dir"), EISDIR},
      {"a FIFO", file("fifo"), kNotARegularFile},
  };
  for (const auto& c : cases) EXPECT_EQ(fileWriteRefusal(c.path.string()), c.refusal) << c.name;
  fs::permissions(file("locked"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(contents(file("locked.txt")), "x");
  EXPECT_FALSE(fs::exists(file("new.txt")));
}
}  // namespace
