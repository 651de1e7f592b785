#pragma once
// The built installer run for the tests, with its prefix, the system registry
// file and the desktop folders in a test folder of their own; what it leaves
// there, and runs of it killed at its k-th file-system change.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LauncherRun.h"

namespace launcher_test {

std::string readText(const std::filesystem::path& path);

// A user who installs into folders of his own (no account needed), beside
// the other user (fixture::kOtherUserId) who tries to get in.
inline constexpr uid_t kInstallingUser = 47012;

// The lock file that the installer keeps beside the prefix and in each desktop folder.
inline constexpr const char* kLockFileName = ".qrnse-installer.lock";

// Holds the lock of `lockFile` (made as the installer makes it when missing)
// from this process, as another installation would; released when it goes.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& lockFile);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// One file-system change of a traced run, as qrn-kill-tree-at-call logs it.
struct CountedCall {
  int pid = 0;
  std::string command;
  std::string call;
  std::string path;
};

struct TracedRun {
  LaunchOutcome outcome;  // 137 when the run was killed
  std::vector<CountedCall> calls;
};

// Each entry below a folder: "folder", "link to <target>" or "file <size> <mode>".
using TreeListing = std::map<std::string, std::string>;
TreeListing treeOf(const std::filesystem::path& folder);

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::map<std::string, std::string> environment() const;

  LaunchOutcome install() const { return runProgram(QRN_INSTALLER, environment()); }

  // The installer run by `user` (no account needed) from a copy that user may
  // read; ended after `limitSeconds` as runProgram does.
  LaunchOutcome installAs(int user, int limitSeconds = 0) const;

  // The folders the desktop files go to, and the lock files there and beside the prefix.
  std::vector<std::filesystem::path> desktopFolders() const;
  std::vector<std::filesystem::path> lockFiles() const;

  // `program` (with TMPDIR in the test folder), and all it starts, killed at
  // their k-th file-system change together (0: never); answers once every
  // process of the run has ended.
  TracedRun runKilledAt(const std::filesystem::path& program, int k) const;

  // What a fresh process of any user finds through the system file alone:
  // 0, or the number of the first check that failed.
  int checkThroughTheSystemFile() const;

  // The libraries that the system registry file names and that are not there.
  std::string missingRegisteredLibraries() const;

  // What installers left beside the prefix, in the temporary folder and in the
  // desktop's folders: temporary files and folders, one a line (their lock
  // files stay, as they should).
  std::string leftovers() const;

  // What a builder puts in the DOS tool's folder: the tool, a hidden file and
  // a folder of its own, one file executable.
  void putBuildersDosFiles() const;
  void expectBuildersDosFiles() const;

 public:
  // Where the installer puts things, set anew for each test.
  std::filesystem::path root_, prefix_, systemRegistry_, applications_, mime_, icons_, tmp_;
};

}  // namespace launcher_test
