// The installer when things go wrong: killed at each file-system change it
// makes (the whole process tree at once, as a power cut would), what it puts
// on disk before the new tree becomes current, and the registration tool's
// folders whatever the umask. (What other users can change is in
// installer_trust_test.cpp, the locks in installer_lock_test.cpp.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "InstallerFixture.h"
#include "LauncherRun.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;

// The kill points of a run: every change to the prefix itself or to the
// entries of its folder and of the staging folder there (the moves of whole
// trees), and the first change that each command makes (the launcher, the
// installer's own shell, tar, sync, mv, rm, the registration...), which stands
// for the command's later ones: each of those leaves the state that the first
// does (a tree half unpacked, half flushed or half removed in the staging
// folder, one desktop file written of several).
std::vector<int> killPoints(const std::vector<CountedCall>& calls, const fs::path& prefix) {
  std::set<std::string> commands;
  std::set<int> points;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    if (commands.insert(calls[i].command).second) points.insert(k);
    const fs::path folder = fs::path(calls[i].path).parent_path();
    if (calls[i].path == prefix.string() || folder == prefix.parent_path() ||
        folder.filename().string().starts_with(".qrnse-install."))
      points.insert(k);
  }
  return {points.begin(), points.end()};
}

std::string describe(const std::vector<CountedCall>& calls, int k) {
  const CountedCall& call = calls[static_cast<std::size_t>(k) - 1];
  return "killed at change " + std::to_string(k) + " of " + std::to_string(calls.size()) + ": " +
         call.command + " " + call.call + " " + call.path;
}

// The kill points fall to this many test cases, point i to case i % kKillShares,
// each with its own installation, so that a parallel run spreads them over its
// cores; every case derives all points from its own whole run.
constexpr int kKillShares = 5;

class KilledInstallerTest : public InstallerTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledInstallerTest, AnInstallationKilledAnywhereLeavesOneWholeTreeAndTheNextCompletesAndCleansUp) {
  ASSERT_EQ(install().exitCode, 0);
  putBuildersDosFiles();
  const auto markOld = [&] { std::ofstream(prefix_ / "bin" / "left-over") << "from before"; };
  markOld();
  const TracedRun whole = runKilledAt(QRN_WRAPPER, 0);
  ASSERT_NE(whole.outcome.outputText.find("is installed in"), std::string::npos) << whole.outcome.errorText;
  const TreeListing newTree = treeOf(prefix_);
  ASSERT_FALSE(newTree.contains("bin/left-over"));
  ASSERT_GT(whole.calls.size(), 20u);
  const std::vector<int> points = killPoints(whole.calls, prefix_);
  std::cout << "kill points: " << points.size() << " of " << whole.calls.size()
            << " changes; here those from " << GetParam() << " in steps of " << kKillShares << "\n";

  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < points.size(); i += kKillShares) {
    const int k = points[i];
    SCOPED_TRACE(describe(whole.calls, k));
    markOld();
    const TreeListing oldTree = treeOf(prefix_);
    const TracedRun killed = runKilledAt(QRN_WRAPPER, k);
    ASSERT_EQ(killed.outcome.exitCode, 128 + SIGKILL) << "the run ended before that change";
    const TreeListing tree = treeOf(prefix_);
    EXPECT_TRUE(tree == oldTree || tree == newTree) << "the prefix holds neither whole tree";
    expectBuildersDosFiles();
    EXPECT_EQ(missingRegisteredLibraries(), "");

    const TracedRun next = runKilledAt(QRN_WRAPPER, 0);
    ASSERT_NE(next.outcome.outputText.find("is installed in"), std::string::npos)
        << "the next installation failed: " << next.outcome.errorText;
    EXPECT_EQ(treeOf(prefix_), newTree);
    expectBuildersDosFiles();
    EXPECT_EQ(missingRegisteredLibraries(), "");
    EXPECT_EQ(leftovers(), "");
    if (HasFailure()) break;
  }
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKillPoint, KilledInstallerTest, ::testing::Range(0, kKillShares));

// The calls that flushed `path`, and whether one came before call `before`
// (a number of the log, 1 first) or after call `after`.
bool flushedBetween(const std::vector<CountedCall>& calls, const fs::path& path, std::size_t after,
                    std::size_t before) {
  for (std::size_t i = after; i + 1 < before && i < calls.size(); ++i)
    if ((calls[i].call == "fsync" || calls[i].call == "fdatasync") && calls[i].path == path.string())
      return true;
  return false;
}

TEST_F(InstallerTest, WhatBecomesCurrentIsOnDiskFirstAndTheFolderAfterTheRename) {
  for (const char* round : {"first installation", "installing again"}) {
    SCOPED_TRACE(round);
    const TracedRun run = runKilledAt(QRN_INSTALLER, 0);
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.errorText;
    const auto& calls = run.calls;
    // The rename that makes the unpacked tree the prefix's.
    std::size_t current = 0;
    for (std::size_t i = 0; i < calls.size() && current == 0; ++i)
      if (calls[i].call.starts_with("rename") && calls[i].path.ends_with("/tree") &&
          calls[i].path.find("/.qrnse-install.") != std::string::npos)
        current = i + 1;
    ASSERT_NE(current, 0u) << "no rename of the unpacked tree";
    const fs::path unpacked = calls[current - 1].path;
    for (const auto& [name, kind] : treeOf(prefix_)) {
      if (kind.starts_with("link")) continue;
      EXPECT_TRUE(flushedBetween(calls, unpacked / name, 0, current)) << name << " is not on disk first";
    }
    EXPECT_TRUE(flushedBetween(calls, unpacked, 0, current)) << "the tree's own folder";
    EXPECT_TRUE(flushedBetween(calls, prefix_.parent_path(), current, calls.size() + 1))
        << "the prefix's folder after the rename";

    const fs::path desktopFiles[] = {applications_ / "qrnse.desktop",
                                     mime_ / "packages" / "qrnse-workspace.xml",
                                     icons_ / "hicolor" / "48x48" / "apps" / "qrnse.png"};
    for (const fs::path& file : desktopFiles) {
      std::size_t renamed = 0;
      for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].call.starts_with("rename") &&
            fs::path(calls[i].path).parent_path() == file.parent_path() &&
            fs::path(calls[i].path).filename().string().starts_with("." + file.filename().string() + "."))
          renamed = i + 1;
      ASSERT_NE(renamed, 0u) << file << " is not written through a temporary file beside it";
      EXPECT_TRUE(flushedBetween(calls, calls[renamed - 1].path, 0, renamed)) << file;
      EXPECT_TRUE(flushedBetween(calls, file.parent_path(), renamed, calls.size() + 1)) << file;
    }
  }
}

TEST_F(InstallerTest, TheRegistrationToolMakesTheSystemFilesFolderReadableByAllWhateverTheUmask) {
  ASSERT_EQ(install().exitCode, 0);
  const fs::path top = root_ / "elsewhere";
  const fs::path file = top / "qrnse" / "registry";
  const std::string command = "umask 000; QRN_SYSTEM_REGISTRY_FILE='" + file.string() +
                              "' QRN_REGISTRY_FILE='" + (root_ / "user-registry").string() + "' '" +
                              (prefix_ / "bin/qrn-regsvr").string() + "' --system '" +
                              (prefix_ / "lib/libQrnSEServer.so").string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto everyoneReads = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  EXPECT_EQ(fs::status(top).permissions(), everyoneReads);
  EXPECT_EQ(fs::status(top / "qrnse").permissions(), everyoneReads);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace launcher_test
