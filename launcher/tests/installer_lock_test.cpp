// The installer's locks: lock files that only the installing user can open,
// beside the prefix and in each desktop folder, so that no other user stalls
// an installation by locking a folder he may read; a lock another
// installation holds past QRN_INSTALL_LOCK_SECONDS fails the installer,
// naming it; and what another user plants at a lock file's name is refused,
// never opened.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "InstallerFixture.h"
#include "LauncherRun.h"
#include "testing/OtherUser.h"
#include "testing/SharedFolder.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;

// What a run is given before the test ends it as stalled: far beyond an installation's time.
constexpr int kRunLimitSeconds = 60;

std::string stalledOr(const LaunchOutcome& outcome) {
  return outcome.exitCode == kKilledAtItsLimit
             ? "still waiting after " + std::to_string(kRunLimitSeconds) + " s"
             : outcome.errorText;
}

// The other user holding flock on each of `folders`, which he may read, until this goes.
class OtherUsersFolderLocks {
 public:
  explicit OtherUsersFolderLocks(const std::vector<fs::path>& folders) {
    if (pipe2(ready_, O_CLOEXEC) != 0 || pipe2(release_, O_CLOEXEC) != 0) return;
    holder_ = std::thread([this, folders] {
      fixture::asOtherUser([&] {
        close(release_[1]);
        for (const fs::path& folder : folders) {
          const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
          if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
        }
        char byte = 1;
        if (write(ready_[1], &byte, 1) != 1) return 1;
        return static_cast<int>(read(release_[0], &byte, 1));  // until this object goes
      });
      // A holder that ended early leaves the constructor no byte to wait for.
      close(ready_[1]);
    });
    char byte = 0;
    taken_ = read(ready_[0], &byte, 1) == 1;
  }
  ~OtherUsersFolderLocks() {
    close(release_[1]);
    if (holder_.joinable()) holder_.join();
    for (int fd : {ready_[0], release_[0]}) close(fd);
  }
  OtherUsersFolderLocks(const OtherUsersFolderLocks&) = delete;
  OtherUsersFolderLocks& operator=(const OtherUsersFolderLocks&) = delete;
  bool taken() const { return taken_; }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  std::thread holder_;
  bool taken_ = false;
};

TEST_F(InstallerTest, LocksAnotherUserTakesOnTheFoldersDoNotStallTheInstallation) {
  std::vector<fs::path> folders = desktopFolders();
  folders.push_back(prefix_.parent_path());
  for (const fs::path& folder : folders) fs::create_directories(folder);
  const OtherUsersFolderLocks locks(folders);
  ASSERT_TRUE(locks.taken());
  const LaunchOutcome outcome = runProgram(QRN_INSTALLER, environment(), -1, {}, kRunLimitSeconds);
  EXPECT_EQ(outcome.exitCode, 0) << stalledOr(outcome);
}

TEST_F(InstallerTest, ALockAnotherInstallationHoldsPastTheLimitFailsTheInstallerNamingIt) {
  const std::size_t locks = lockFiles().size();
  for (std::size_t i = 0; i < locks; ++i) {
    const fs::path at = root_ / ("case-" + std::to_string(i));
    prefix_ = at / "opt" / "qrnse";
    systemRegistry_ = at / "etc" / "qrnse" / "registry";
    applications_ = at / "applications";
    mime_ = at / "mime";
    icons_ = at / "icons";
    const fs::path lock = lockFiles()[i];
    SCOPED_TRACE(lock);
    fs::create_directories(lock.parent_path());
    const HeldLock held(lock);
    ASSERT_TRUE(held.held());
    auto env = environment();
    env["QRN_INSTALL_LOCK_SECONDS"] = "1";

    const LaunchOutcome outcome = runProgram(QRN_INSTALLER, env, -1, {}, kRunLimitSeconds);
    EXPECT_EQ(outcome.exitCode, 1) << stalledOr(outcome);
    EXPECT_NE(outcome.errorText.find("waited 1 s for " + lock.string() + ", which another installation"),
              std::string::npos)
        << outcome.errorText;
    if (i == 0) {
      EXPECT_FALSE(fs::exists(prefix_)) << "the lock beside the prefix comes before any change";
      EXPECT_FALSE(fs::exists(systemRegistry_));
    }
    if (HasFailure()) break;  // a run that waited without a limit took a minute
  }
}

TEST_F(InstallerTest, TheLockFilesAreTheInstallersOwnAndNoOtherUserCanOpenThem) {
  ASSERT_EQ(install().exitCode, 0);
  for (const fs::path& lock : lockFiles()) {
    SCOPED_TRACE(lock);
    struct stat info {};
    ASSERT_EQ(lstat(lock.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(
        fixture::asOtherUser([&] { return open(lock.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }), 0);
  }
}

// A user installing as himself into a sticky folder that everyone may write,
// as /tmp: the lock file beside his prefix has a name the other user can take
// first. What he put there is refused, never opened, and nothing is installed.
TEST_F(InstallerTest, WhatAnotherUserPlantedAtALockFilesNameIsRefusedNeverOpened) {
  struct Case {
    const char* label;
    std::function<bool(const fs::path& lock, const fs::path& own)> plant;
  } const cases[] = {
      {"nothing: the user's own installation works", [](const fs::path&, const fs::path&) { return true; }},
      {"a link to a file of the installing user's",
       [](const fs::path& lock, const fs::path& own) {
         return fixture::symlinkAsOtherUser(own / "precious", lock);
       }},
      {"a link to a name that is not there",
       [](const fs::path& lock, const fs::path& own) {
         return fixture::symlinkAsOtherUser(own / "not-there", lock);
       }},
      {"a pipe",
       [](const fs::path& lock, const fs::path&) {
         return fixture::asOtherUser([&] { return mkfifo(lock.c_str(), 0666) == 0 ? 0 : 1; }) == 0;
       }},
      {"a file of the other user's",
       [](const fs::path& lock, const fs::path&) { return fixture::fileAsOtherUser(lock, ""); }},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.label);
    const fixture::SharedFolder shared;
    const fs::path own = root_ / ("user-" + std::to_string(i));
    fs::create_directories(own);
    std::ofstream(own / "precious") << "nobody must overwrite this";
    for (const fs::path& entry : {own, own / "precious"})
      ASSERT_EQ(chown(entry.c_str(), kInstallingUser, kInstallingUser), 0);
    prefix_ = shared.path() / "qrnse";
    systemRegistry_ = own / "etc" / "qrnse" / "registry";
    applications_ = own / "applications";
    mime_ = own / "mime";
    icons_ = own / "icons";
    const fs::path lock = shared.path() / kLockFileName;
    ASSERT_TRUE(c.plant(lock, own));

    const LaunchOutcome outcome = installAs(kInstallingUser, kRunLimitSeconds);
    EXPECT_EQ(readText(own / "precious"), "nobody must overwrite this");
    EXPECT_FALSE(fs::exists(own / "not-there"));
    if (i == 0) {
      EXPECT_EQ(outcome.exitCode, 0) << stalledOr(outcome);
      struct stat info {};
      ASSERT_EQ(lstat(lock.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, kInstallingUser);
      EXPECT_EQ(info.st_mode & 07777, 0600u);
      continue;
    }
    EXPECT_EQ(outcome.exitCode, 1) << stalledOr(outcome);
    EXPECT_NE(outcome.errorText.find(lock.string() + " is not this installer's lock file"), std::string::npos)
        << outcome.errorText;
    EXPECT_FALSE(fs::exists(fs::symlink_status(prefix_)));
    if (HasFailure()) break;  // a run stalled at what it opened took a minute
  }
}

}  // namespace
}  // namespace launcher_test
