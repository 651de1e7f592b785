// The path walk: where it ends, which links it follows, which folders it
// shows its judge, and that what it opened stays what the caller uses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/PathWalk.h"
#include "platform/files/PosixFile.h"
#include "testing/OtherUser.h"
#include "testing/SharedFolder.h"

namespace {
namespace fs = std::filesystem;

// The folder a walk ended in, as the caller's *at calls reach it.
ino_t inodeOfWalkedFolder(const WalkedPath& walked) {
  struct stat info {};
  // Asks through the open descriptor and not by path, so the answer stays with the folder that was
  // opened even after a rename. It gives 0 on failure.
  return ::fstat(walked.folderFd(), &info) == 0 ? info.st_ino : 0;
}

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class PathWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The walk reports paths with the links resolved, so the base is made canonical first; a link
    // somewhere above the test folder would otherwise make the expected paths differ.
    folder_ = fs::canonical(shared_.privateFolder());
    fs::create_directories(folder_ / "a" / "b");
  }
  // The current folder belongs to the whole process, and one test changes it. It is restored
  // before the members are destroyed, so the process is no longer inside the test folder by then.
  void TearDown() override { fs::current_path(here_); }

  const fs::path here_ = fs::current_path();
  fixture::SharedFolder shared_{0777};  // not sticky: anyone may put or swap a name there
  fs::path folder_;
};

TEST_F(PathWalkTest, EndsInTheFolderOfTheLastNameWhereverTheWayLeads) {
  // One link is relative and resolves from the folder it lies in; the other is absolute and sends
  // the walk back to the root.
  fs::create_symlink("a/b", folder_ / "own-link");
  fs::create_symlink(folder_ / "a" / "b" / "file", folder_ / "link-to-file");
  fs::current_path(folder_);
  // followLast matters only when the last name is a link: link-to-file ends in a/b under the name
  // "file" when followed, and in the base folder under its own name when not. The last name need
  // not exist, as "missing" shows.
  struct Case {
    std::string path;
    bool followLast;
    fs::path folder;
    std::string name;
  } const cases[] = {
      {(folder_ / "a" / "b" / "file").string(), true, folder_ / "a" / "b", "file"},
      {"a/b/file", true, folder_ / "a" / "b", "file"},
      {(folder_ / "a" / "b" / ".." / "." / "file").string(), true, folder_ / "a", "file"},
      {(folder_ / "own-link" / "file").string(), true, folder_ / "a" / "b", "file"},
      {(folder_ / "link-to-file").string(), true, folder_ / "a" / "b", "file"},
      {(folder_ / "link-to-file").string(), false, folder_, "link-to-file"},
      {(folder_ / "a" / "missing").string(), true, folder_ / "a", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WalkedPath walked;
    PathRefusal refusal;
    ASSERT_TRUE(walkPath(c.path, c.followLast, {}, walked, refusal)) << refusal.error;
    EXPECT_EQ(walked.folderPath(), c.folder.string());
    EXPECT_EQ(walked.name(), c.name);
    EXPECT_EQ(inodeOfWalkedFolder(walked), inodeOf(c.folder));
  }
}

TEST_F(PathWalkTest, RefusesWhatNamesNoFileInAFolder) {
  // The link names itself, so following it never ends by itself and the walk has to give up with
  // ELOOP.
  fs::create_symlink("loop", folder_ / "loop");
  std::ofstream(folder_ / "plain");
  struct Case {
    std::string path;
    // "/" and "a/.." lead to a folder with no name left over, hence EISDIR. A missing folder on
    // the way is ENOENT, although a missing last name is accepted, and a plain file used as a
    // folder is ENOTDIR.
    int error;
  } const cases[] = {
      {"", ENOENT},
      {"/", EISDIR},
      {(folder_ / "a" / "..").string(), EISDIR},
      {(folder_ / "missing" / "file").string(), ENOENT},
      {(folder_ / "plain" / "file").string(), ENOTDIR},
      {(folder_ / "loop").string(), ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WalkedPath walked;
    PathRefusal refusal;
    EXPECT_FALSE(walkPath(c.path, true, {}, walked, refusal));
    EXPECT_EQ(refusal.error, c.error);
  }
}

// The links point at things the walker could reach itself, so the refusal comes from who owns the
// link and not from the target.
TEST_F(PathWalkTest, FollowsNoLinkOfAnotherUserAnywhereOnTheWay) {
  const fs::path shared = shared_.path();
  ASSERT_TRUE(fixture::symlinkAsOtherUser(folder_ / "a", shared / "middle"));
  ASSERT_TRUE(fixture::symlinkAsOtherUser(folder_ / "a" / "b" / "file", shared / "last"));
  for (const fs::path& path : {shared / "middle" / "b" / "file", shared / "last"}) {
    SCOPED_TRACE(path);
    WalkedPath walked;
    PathRefusal refusal;
    EXPECT_FALSE(walkPath(path.string(), true, {}, walked, refusal));
    EXPECT_EQ(refusal.error, kLinkNotFollowed);
    // The refusal must name the link and not the whole path: the first part below the shared
    // folder is "middle" for middle/b/file and "last" for the other.
    EXPECT_EQ(refusal.path, (shared / *path.lexically_relative(shared).begin()).string());
    EXPECT_NE(refusal.reason.find("link of another user"), std::string::npos) << refusal.reason;
  }
  // The last name itself is the caller's to judge when the walk does not follow it.
  WalkedPath walked;
  PathRefusal refusal;
  EXPECT_TRUE(walkPath((shared / "last").string(), false, {}, walked, refusal));
}

TEST_F(PathWalkTest, ShowsTheJudgeEveryFolderItOpensAndStopsWhereItObjects) {
  fs::create_symlink(folder_ / "a" / "b", folder_ / "a" / "jump");
  std::vector<std::string> seen;
  // The judge answers with an empty string to accept a folder and with a reason to refuse it. It
  // also checks that the details it receives belong to the folder of the path it is told.
  const FolderJudge judge = [&](const struct stat& info, const std::string& path) -> std::string {
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << path;
    EXPECT_EQ(info.st_ino, inodeOf(path)) << path;
    seen.push_back(path);
    return path == (folder_ / "a" / "b").string() ? "b is not to be used" : "";
  };
  WalkedPath walked;
  PathRefusal refusal;
  EXPECT_FALSE(walkPath((folder_ / "a" / "jump" / "file").string(), true, judge, walked, refusal));
  EXPECT_EQ(refusal.error, EACCES);
  EXPECT_EQ(refusal.path, (folder_ / "a" / "b").string());
  EXPECT_EQ(refusal.reason, "b is not to be used");
  // From the root down, and again from the root where the absolute link leads.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "/");
  // The root is judged twice: once at the start, and once more because the absolute link "jump"
  // starts over from there. The last folder seen is the refused one, so nothing is opened after
  // the objection.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "/"), 2);
  EXPECT_EQ(seen.back(), (folder_ / "a" / "b").string());
  EXPECT_NE(std::find(seen.begin(), seen.end(), (folder_ / "a").string()), seen.end());
}

TEST_F(PathWalkTest, WhatWasWalkedStaysWhatIsUsedWhenThePathIsSwapped) {
  const fs::path shared = shared_.path();
  fs::create_directory(shared / "d");
  WalkedPath walked;
  PathRefusal refusal;
  ASSERT_TRUE(walkPath((shared / "d" / "file").string(), true, {}, walked, refusal));
  // Another user swaps the folder for a link to one of the walker's own.
  fs::rename(shared / "d", shared / "gone");
  ASSERT_TRUE(fixture::symlinkAsOtherUser(folder_ / "a", shared / "d"));
  // The rename keeps the folder's inode, so the walk must still reach what is now called "gone".
  // Looking up the path "d" again would lead through the new link into folder a.
  EXPECT_EQ(inodeOfWalkedFolder(walked), inodeOf(shared / "gone"));
}

}  // namespace
