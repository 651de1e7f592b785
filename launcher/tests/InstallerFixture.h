#pragma once
// The built installer run for the tests, with its prefix, the system registry
// file and the desktop folders in a test folder of their own; what it leaves
// there, and runs of it killed at its k-th file-system change.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LauncherRun.h"

namespace launcher_test {

std::string readText(const std::filesystem::path& path);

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
  // desktop's folders: temporary files and folders, one a line.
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
