// Whole-file reads and replacements: what a read refuses before it reads a
// byte, that a replacement that fails leaves the old file as it was, and that
// the one way to write a file notes its refusal or failure for the caller,
// with the path as the caller gave it and the errno value.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileFailure.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/HeldTemporary.h"
#include "platform/files/PosixFile.h"
#include "testing/OtherUser.h"
#include "testing/ReadOnlyMount.h"
#include "testing/ScopedFileSizeLimit.h"
#include "testing/SharedFolder.h"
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

// The one failure noted since the last look, which must be `error` under `path`.
void expectNoted(const fs::path& path, int error) {
  const std::optional<FileFailure> noted = takeFileFailure();
  ASSERT_TRUE(noted) << "nothing noted";
  EXPECT_EQ(noted->path, path.string());
  EXPECT_EQ(noted->error, error) << systemErrorText(noted->error);
  EXPECT_FALSE(takeFileFailure()) << "noted once";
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
  expectNoted(file("settings.ini"), EFBIG);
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
  EXPECT_FALSE(replaceFile(file("settings.ini").string(), failing, error));
  EXPECT_EQ(error, ENOSPC);
  expectNoted(file("settings.ini"), ENOSPC);
  EXPECT_EQ(contents(file("settings.ini")), "old");
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
  const FileWriter writing = [](int fd, int&) { return ::write(fd, "new", 3) == 3; };
  ASSERT_TRUE(replaceFile(file("settings.ini").string(), writing, error)) << error;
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

// The new file takes the permission bits of the file it replaces only when
// that is a regular file of this user's, as found in the folder the temporary
// is in, and never the setuid, setgid or sticky bit: else a file another user
// planted at the name in a shared folder, or a link put there while the file
// was written, would lend this user's file his mode. Otherwise it gets 0666
// less the umask.
struct ModeCase {
  const char* name;
  std::function<void(const fs::path& shared, const fs::path& own)> plant;  // before the write
  std::function<void(const fs::path& shared, const fs::path& own)> race;   // while it is written
  const char* written;  // the path written, in the shared folder
  const char* landed;   // where the new file is then
  mode_t mode;          // and its permission bits
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

void plantOwn(const fs::path& path, mode_t mode) {
  std::ofstream(path) << "old";
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}
void plantOthers(const fs::path& path, mode_t mode) {
  ASSERT_TRUE(fixture::fileAsOtherUser(path, "old"));
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);  // root may give his file any bits
}
const auto kNoRace = [](const fs::path&, const fs::path&) {};

const ModeCase kModeCases[] = {
    {"TheUsersOwnFileKeepsItsMode", [](const fs::path& d, const fs::path&) { plantOwn(d / "f", 0640); },
     kNoRace, "f", "f", 0640},
    {"TheUsersOwnFileLosesSetuidSetgidAndSticky",
     [](const fs::path& d, const fs::path&) { plantOwn(d / "f", 07755); }, kNoRace, "f", "f", 0755},
    {"AnotherUsersSetuidFile", [](const fs::path& d, const fs::path&) { plantOthers(d / "f", 06777); },
     kNoRace, "f", "f", 0644},
    {"AnotherUsersFileOpenToAll", [](const fs::path& d, const fs::path&) { plantOthers(d / "f", 0777); },
     kNoRace, "f", "f", 0644},
    {"ALinkPutAtTheNameWhileWritten",
     [](const fs::path&, const fs::path& own) { plantOwn(own / "t", 04777); },
     [](const fs::path& d, const fs::path& own) {
       ASSERT_TRUE(fixture::symlinkAsOtherUser(own / "t", d / "f"));
     },
     "f", "f", 0644},
    {"TheFolderMovedWhileWritten",
     [](const fs::path& d, const fs::path&) {
       fs::create_directory(d / "d");
       plantOwn(d / "d" / "f", 0640);
     },
     [](const fs::path& d, const fs::path&) {
       fs::rename(d / "d", d / "moved");
       fs::create_directory(d / "d");
       plantOwn(d / "d" / "f", 0604);
     },
     "d/f", "moved/f", 0640},
};

class ModeOfTheNewFile : public PosixFileTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeOfTheNewFile, ComesOnlyFromTheUsersOwnRegularFileInTheTemporarysFolder) {
  const ModeCase& c = GetParam();
  const fixture::SharedFolder shared;
  const fs::path folder = shared.path(), own = shared.privateFolder();
  c.plant(folder, own);
  const auto ownBefore = namesIn(own);
  const mode_t mask = ::umask(022);
  int error = 0;
  const bool replaced = replaceFile((folder / c.written).string(),
                                    [&](int fd, int&) {
                                      c.race(folder, own);
                                      return ::write(fd, "new", 3) == 3;
                                    },
                                    error);
  ::umask(mask);
  ASSERT_TRUE(replaced) << error;
  struct stat landed {};
  ASSERT_EQ(::lstat((folder / c.landed).c_str(), &landed), 0);
  EXPECT_TRUE(S_ISREG(landed.st_mode));
  EXPECT_EQ(landed.st_mode & 07777, c.mode);
  EXPECT_EQ(landed.st_uid, ::geteuid());
  EXPECT_EQ(contents(folder / c.landed), "new");
  // What the race put in the temporary's place, and this user's own files, are as they were.
  if (std::string(c.written) != c.landed) {
    EXPECT_EQ(contents(folder / c.written), "old");
  }
  EXPECT_EQ(namesIn(own), ownBefore);
  for (const auto& name : ownBefore) EXPECT_EQ(contents(own / name), "old");
}

INSTANTIATE_TEST_SUITE_P(Planted, ModeOfTheNewFile, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A destination without Unix modes (FAT, FUSE mounts) refuses to set them, or
// to flush a file it keeps no modes of; the content still arrives. A failing
// disk still fails the replacement.
class ReplaceOnAnyFileSystem : public PosixFileTest,
                               public ::testing::WithParamInterface<fixture::CallRefusal> {};

TEST_P(ReplaceOnAnyFileSystem, IgnoresRefusedModesButNotFailingDisks) {
  write(file("settings.ini"), "old");
  takeFileFailure();  // what an earlier write left
  int error = 0;
  bool replaced = false;
  {
    const fixture::ScopedCallFailure refused(GetParam().call, GetParam().error);
    replaced = replaceFile(file("settings.ini").string(), bytesOf("new"), error);
    ASSERT_GT(refused.refusals(), 0);
  }
  EXPECT_EQ(replaced, GetParam().succeeds) << error;
  EXPECT_EQ(contents(file("settings.ini")), GetParam().succeeds ? "new" : "old");
  if (GetParam().succeeds) {
    EXPECT_FALSE(takeFileFailure());
  } else {
    EXPECT_EQ(error, GetParam().error);
    expectNoted(file("settings.ini"), GetParam().error);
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
// the permission check alone lets through; a read-only mount says so itself.
TEST_F(PosixFileTest, WriteRefusalAnswersBeforeAnythingIsTouched) {
  write(file("plain.txt"), "x");
  write(file("locked.txt"), "x");
  fs::permissions(file("locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directories(file("dir"));
  fs::create_directories(file("locked"));
  write(file("locked") / "inside.txt", "x");
  fs::permissions(file("locked"), fs::perms::owner_write, fs::perm_options::remove);
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
  fs::create_directories(file("mounted"));
  write(file("mounted") / "inside.txt", "x");
  const fixture::ScopedReadOnlyMount readOnly(file("mounted"));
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
      // The system's own reason, not a permission this user lacks.
      {"a new file on a read-only mount", file("mounted") / "new.txt", EROFS},
      {"a file on a read-only mount", file("mounted") / "inside.txt", EROFS},
  };
  for (const auto& c : cases) EXPECT_EQ(fileWriteRefusal(c.path.string()), c.refusal) << c.name;
  fs::permissions(file("locked"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(contents(file("locked.txt")), "x");
  EXPECT_FALSE(fs::exists(file("new.txt")));
}

TEST_F(PosixFileTest, ANewFileGetsTheUmasksModeWithoutTheUmaskBeingSet) {
  const mode_t mask = ::umask(027);
  const int umasksBefore = fixture::umaskCalls();
  int error = 0;
  const bool replaced = replaceFile(file("new").string(), bytesOf("x"), error);
  const int umasksDuring = fixture::umaskCalls() - umasksBefore;
  ::umask(mask);
  ASSERT_TRUE(replaced) << error;
  // Setting it, even for a moment, would give another thread's new file that mask.
  EXPECT_EQ(umasksDuring, 0);
  EXPECT_EQ(fs::status(file("new")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// While it is written the temporary is a regular file of this user's only,
// named as the program's held temporaries are.
TEST_F(PosixFileTest, TheTemporaryIsTheUsersOnlyUntilItIsRenamed) {
  write(file("settings.ini"), "old");
  fs::permissions(file("settings.ini"), fs::perms::all);
  const mode_t mask = ::umask(0);
  std::vector<std::string> seen;
  const FileWriter look = [&](int fd, int&) {
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    seen = namesIn(folder_);
    return ::write(fd, "new", 3) == 3;
  };
  int error = 0;
  const bool replaced = replaceFile(file("settings.ini").string(), look, error);
  ::umask(mask);
  ASSERT_TRUE(replaced) << error;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(isOwnTemporaryName(seen[0])) << seen[0];
  EXPECT_EQ(fs::status(file("settings.ini")).permissions(), fs::perms::all);
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
}

// The rename reaches the disk only with the folder's flush, which therefore
// comes after it (the new file is in place when the flush fails); a failing
// one fails the write, which a caller must not report as saved.
TEST_F(PosixFileTest, AFolderFlushThatFailsFailsTheWrite) {
  write(file("settings.ini"), "old");
  int error = 0;
  bool replaced = true;
  {
    const fixture::ScopedCallFailure failing(fixture::FaultyCall::FolderFsync, EIO);
    replaced = replaceFile(file("settings.ini").string(), bytesOf("new"), error);
    EXPECT_EQ(failing.refusals(), 1);
  }
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error, EIO);
  expectNoted(file("settings.ini"), EIO);
  EXPECT_EQ(contents(file("settings.ini")), "new");
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
  {
    // A file system that cannot flush a folder at all does not fail it.
    const fixture::ScopedCallFailure refused(fixture::FaultyCall::FolderFsync, EINVAL);
    EXPECT_TRUE(replaceFile(file("settings.ini").string(), bytesOf("newer"), error)) << error;
  }
  EXPECT_EQ(contents(file("settings.ini")), "newer");
}

// --- the one way to write a file: its refusal and its note ---

// Refused before the temporary is made: the content is never asked for.
TEST_F(PosixFileTest, ARefusalTouchesNothingAndIsNotedUnderThePathAsGiven) {
  write(file("locked.txt"), "old");
  fs::permissions(file("locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(file("locked"));
  write(file("locked") / "inside.txt", "old");
  fs::create_symlink("locked/inside.txt", file("link.txt"));
  fs::permissions(file("locked"), fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(file("dir"));
  const struct {
    const char* name;
    fs::path path;
    int refusal;
  } cases[] = {
      {"a read-only file", file("locked.txt"), EACCES},
      {"a new file in a read-only folder", file("locked") / "new.txt", EACCES},
      {"a link to a file in a read-only folder", file("link.txt"), EACCES},
      {"a missing folder", file("none") / "new.txt", ENOENT},
      {"a folder", file("dir"), EISDIR},
  };
  const std::vector<std::string> before = namesIn(folder_), lockedBefore = namesIn(file("locked"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    const FileWriter writer = [&](int fd, int&) {
      asked = true;
      return ::write(fd, "new", 3) == 3;
    };
    int error = 0;
    EXPECT_FALSE(replaceFile(c.path.string(), writer, error));
    EXPECT_EQ(error, c.refusal);
    EXPECT_FALSE(asked);
    expectNoted(c.path, c.refusal);
    EXPECT_FALSE(mayReplaceFile(c.path.string(), error));
    EXPECT_EQ(error, c.refusal);
    expectNoted(c.path, c.refusal);
  }
  EXPECT_EQ(namesIn(folder_), before);
  EXPECT_EQ(namesIn(file("locked")), lockedBefore);
  EXPECT_EQ(contents(file("locked.txt")), "old");
  EXPECT_EQ(contents(file("locked") / "inside.txt"), "old");
  fs::permissions(file("locked"), fs::perms::owner_write, fs::perm_options::add);
}

// A write that succeeds leaves no note behind that a later box would show.
TEST_F(PosixFileTest, AWriteThatSucceedsNotesNothing) {
  takeFileFailure();  // what an earlier write left
  int error = 0;
  EXPECT_TRUE(mayReplaceFile(file("new.txt").string(), error));
  ASSERT_TRUE(replaceFile(file("new.txt").string(), std::vector<BYTE>{'n', 'e', 'w'}, error)) << error;
  EXPECT_EQ(contents(file("new.txt")), "new");
  EXPECT_FALSE(takeFileFailure());
}

// A writer that throws takes its exception out of the write, which removes
// the temporary and keeps the old file.
TEST_F(PosixFileTest, AWriterThatThrowsLeavesTheOldFileAndNoTemporary) {
  write(file("settings.ini"), "old");
  int error = 0;
  const FileWriter throwing = [](int fd, int&) -> bool {
    EXPECT_EQ(::write(fd, "half", 4), 4);
    throw std::bad_alloc();
  };
  EXPECT_THROW(replaceFile(file("settings.ini").string(), throwing, error), std::bad_alloc);
  EXPECT_EQ(contents(file("settings.ini")), "old");
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
}

// A link is followed only when this user or root made it: whoever may write
// in a folder, sticky or not, or owns it, may have planted a link there to
// have this user's write replace a file of his choice, at the last name or on
// the way to it. A refusal names the link.
enum class Maker { ThisUser, OtherUser };
enum class Place { LastName, OnTheWay };
struct LinkRuleCase {
  const char* name;
  mode_t sharedMode;    // the shared folder's mode (not writable by all: the other user's group may)
  bool sharedIsOthers;  // the shared folder belongs to the other user
  Maker linkMaker;      // who makes the link in the shared folder
  Place place;          // the link is the file's name, or a folder on the way to it
  bool throughOwnLink;  // written through this user's own link to that one
  bool followed;
};

class LinkRule : public PosixFileTest, public ::testing::WithParamInterface<LinkRuleCase> {};

TEST_P(LinkRule, FollowsOnlyTheUsersOwnAndRootsLinks) {
  const LinkRuleCase& c = GetParam();
  const fixture::SharedFolder shared;
  fs::path folder = shared.path();
  if (c.sharedIsOthers) {
    folder /= "his";
    ASSERT_EQ(fixture::asOtherUser([&] { return ::mkdir(folder.c_str(), 0700) == 0 ? 0 : 1; }), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), c.sharedMode), 0);
  if (!(c.sharedMode & S_IWOTH)) {
    ASSERT_EQ(::chown(folder.c_str(), -1, fixture::kOtherGroupId), 0);
  }
  const fs::path victim = shared.privateFolder() / "profile";
  write(victim, "the victim's own file");
  const bool onTheWay = c.place == Place::OnTheWay;
  const fs::path link = folder / (onTheWay ? "d" : "settings.ini");
  const fs::path linkTarget = onTheWay ? shared.privateFolder() : victim;
  if (c.linkMaker == Maker::OtherUser) {
    ASSERT_TRUE(fixture::symlinkAsOtherUser(linkTarget, link));
  } else {
    fs::create_symlink(linkTarget, link);
  }
  fs::path written = onTheWay ? link / "profile" : link;
  if (c.throughOwnLink) {
    const fs::path own = shared.privateFolder() / "mine";
    fs::create_symlink(onTheWay ? link : written, own);
    written = onTheWay ? own / "profile" : own;
  }
  const auto before = namesIn(folder);
  const auto privateBefore = namesIn(shared.privateFolder());

  int error = 0;
  const bool replaced = replaceFile(written.string(), bytesOf("new"), error);
  EXPECT_EQ(replaced, c.followed) << error;
  std::string atFault;
  EXPECT_EQ(fileWriteRefusal(written.string(), atFault), c.followed ? 0 : kLinkNotFollowed);
  EXPECT_EQ(atFault, c.followed ? written.string() : link.string());
  EXPECT_EQ(contents(victim), c.followed ? "new" : "the victim's own file");
  if (!c.followed) {
    EXPECT_EQ(error, kLinkNotFollowed);
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(namesIn(folder), before);
  EXPECT_EQ(namesIn(shared.privateFolder()), privateBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkRule,
    ::testing::Values(LinkRuleCase{"AnotherUsersLinkInAStickySharedFolder", 01777, false, Maker::OtherUser,
                                   Place::LastName, false, false},
                      LinkRuleCase{"ReachedThroughTheUsersOwnLink", 01777, false, Maker::OtherUser,
                                   Place::LastName, true, false},
                      LinkRuleCase{"TheUsersOwnLinkInAStickySharedFolder", 01777, false, Maker::ThisUser,
                                   Place::LastName, false, true},
                      LinkRuleCase{"TheFolderOwnersLinkInHisStickyFolder", 01777, true, Maker::OtherUser,
                                   Place::LastName, false, false},
                      LinkRuleCase{"AnotherUsersLinkInAFolderWithoutTheStickyBit", 0777, false,
                                   Maker::OtherUser, Place::LastName, false, false},
                      LinkRuleCase{"AnotherUsersLinkInAStickyFolderOnlyHisGroupWrites", 01770, false,
                                   Maker::OtherUser, Place::LastName, false, false},
                      LinkRuleCase{"AnotherUsersLinkInHisOwnFolder", 0755, true, Maker::OtherUser,
                                   Place::LastName, false, false},
                      LinkRuleCase{"AnotherUsersLinkOnTheWay", 0777, false, Maker::OtherUser, Place::OnTheWay,
                                   false, false},
                      LinkRuleCase{"AnotherUsersLinkOnTheWayThroughTheUsersOwn", 0777, false,
                                   Maker::OtherUser, Place::OnTheWay, true, false},
                      LinkRuleCase{"TheUsersOwnLinkOnTheWay", 0777, false, Maker::ThisUser, Place::OnTheWay,
                                   false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Root's link is followed for any user, as his own is.
TEST_F(PosixFileTest, AnotherUserWritesThroughRootsLink) {
  const fixture::SharedFolder shared(0777);
  const fs::path his = shared.path() / "his.ini";
  ASSERT_TRUE(fixture::fileAsOtherUser(his, "old"));
  fs::create_symlink(his, shared.path() / "settings.ini");
  ASSERT_EQ(::lchown((shared.path() / "settings.ini").c_str(), 0, 0), 0);
  EXPECT_EQ(fixture::asOtherUser([&] {
              int error = 0;
              return replaceFile((shared.path() / "settings.ini").string(), bytesOf("new"), error) ? 0 : 1;
            }),
            0);
  EXPECT_EQ(contents(his), "new");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared.path() / "settings.ini")));
}
}  // namespace
