// The launcher: its name generator, temporary folder and administrator check,
// and the test launchers run as the administrator and as another user: the
// installer's own folder, what another user put in the temporary folder
// beforehand, and the folders that killed installers left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "LauncherRun.h"
#include "launcher/AdministratorAccess.h"
#include "launcher/InstallErrorBox.h"
#include "launcher/InstallerFile.h"
#include "launcher/MsvcRandom.h"
#include "testing/OtherUser.h"
#include "testing/ScopedVariable.h"
#include "testing/SharedFolder.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;

// Seed 1 names the file after the generator's first number.
constexpr unsigned kSeed = 1;
// 41 is the first number the generator gives for seed 1, as the first test below checks; the tests
// that look for the file by name depend on it.
constexpr const char* kNameOfSeedOne = "QRN_INSTALL_41.EXE";
// A user id without administrator rights, to which the launcher is switched when the tests run as
// root.
constexpr int kNobody = 65534;

bool isAdministrator() { return geteuid() == 0; }

TEST(MsvcRandomTest, SeedOneGivesTheRuntimesFirstNumbers) {
  // The runtime's rule is seed * 214013 + 2531011, of which bits 16 to 30 are given out. For seed
  // 1 that is 2745024, and divided by 65536 it gives 41.
  MsvcRandom random(1);
  EXPECT_EQ(random.Next(), 41);
  EXPECT_EQ(random.Next(), 18467);
  EXPECT_EQ(random.Next(), 6334);
}

TEST(MsvcRandomTest, NumbersStayBelow32768) {
  // The largest seed makes the 32-bit arithmetic overflow from the first step on; the results must
  // stay within 15 bits all the same.
  MsvcRandom random(0xFFFFFFFFu);
  for (int i = 0; i < 10000; ++i) EXPECT_LE(random.Next(), 32767);
}

TEST(InstallerFileNameTest, FolderThenNameAndNumberWithTheExeEnding) {
  // The cases cover a folder without and with a slash at its end, where exactly one slash must
  // result, and both ends of the number's range, written without leading zeros.
  struct Case {
    std::string folder;
    std::uint16_t number;
    std::string expected;
  } const cases[] = {
      {"/tmp", 41, "/tmp/QRN_INSTALL_41.EXE"},
      {"/var/tmp/", 0, "/var/tmp/QRN_INSTALL_0.EXE"},
      {"/x", 32767, "/x/QRN_INSTALL_32767.EXE"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallerFileName(c.folder, c.number), c.expected) << c.folder;
}

TEST(TemporaryFolderTest, TmpdirCountsOnlyWhenItNamesAnExistingFolder) {
  // The folder's path is worked out before the loop changes TMPDIR, on which `temp_directory_path`
  // itself depends.
  const fs::path folder = fs::temp_directory_path() / "qrn-launcher-tmpdir";
  fs::create_directories(folder);
  const fs::path file = folder / "a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::optional<std::string> tmpdir;
    std::string expected;
  } const cases[] = {
      {folder.string(), folder.string()},
      {(folder / "missing").string(), "/tmp"},
      {file.string(), "/tmp"},
      {"", "/tmp"},
      {std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so that each case's setting ends before the next begins. An empty
    // optional stands for a variable that is not set, which is a different case from an empty
    // text.
    const fixture::ScopedVariable tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(TemporaryFolder(), c.expected) << c.tmpdir.value_or("(unset)");
  }
  fs::remove_all(folder);
}

TEST(AdministratorAccessTest, OnlyEffectiveUserIdZeroIsTheAdministrator) {
  // The check takes the function that tells the user id, so both answers can be tested whoever
  // runs the tests. Only the last line asks the real system, and its expected answer depends on
  // the user.
  EXPECT_EQ(CheckAdministratorAccess([] { return uid_t{0}; }), S_OK);
  EXPECT_EQ(CheckAdministratorAccess([] { return uid_t{1000}; }), E_FAIL);
  EXPECT_EQ(CheckAdministratorAccess([] { return uid_t{65534}; }), E_FAIL);
  EXPECT_EQ(CheckAdministratorAccess(&::geteuid), geteuid() == 0 ? S_OK : E_FAIL);
}

TEST(InstallErrorBoxTest, WithoutADisplayTheMessageGoesToStandardError) {
  // WAYLAND_DISPLAY stays unset for the whole test, so that a developer's own session cannot
  // supply a display. The inner block ends before DISPLAY is set for the second half.
  const fixture::ScopedVariable noWayland("WAYLAND_DISPLAY", std::nullopt);
  {
    const fixture::ScopedVariable noDisplay("DISPLAY", std::nullopt);
    EXPECT_FALSE(DisplayAvailable());
  }
  const fixture::ScopedVariable display("DISPLAY", ":0");
  // DISPLAY is set here, yet the answer must still be no: the off-screen platform of Qt draws
  // where nobody can see or click.
  const fixture::ScopedVariable offscreen("QT_QPA_PLATFORM", "offscreen");
  EXPECT_FALSE(DisplayAvailable()) << "nobody could answer an off-screen box";
}

// One run of a test launcher, as the administrator: the program itself when
// the tests run as root, RunLauncher through its seam otherwise.
class LauncherRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = shared_.path() / "tmp";
    fs::create_directory(tmp_);
    // Mode 1777 as on the real /tmp, set after the creation because the umask would cut it. The
    // tests that plant entries need a folder in which other users may add names.
    fs::permissions(tmp_, fs::perms::all | fs::perms::sticky_bit);
    marker_ = shared_.path() / "marker";
  }

  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> env{{"TMPDIR", tmp_.string()},
                                           {"QRN_TEST_MARKER", marker_.string()},
                                           {"QRN_TEST_LAUNCHER_SEED", std::to_string(kSeed)},
                                           {"PATH", "/usr/bin:/bin"}};
    // A program built with sanitizers should behave in the run as it does under the tests, so
    // their options are passed on when they are set.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env[name] = value;
    return env;
  }

  // `program` and `payload` must carry the same bytes: root runs the finished program, which has
  // its payload inside, and any other user hands the payload over in memory. Only one of the two
  // is used in a run.
  LaunchOutcome launch(const char* program, const std::vector<std::byte>& payload) const {
    if (isAdministrator()) return runProgram(program, environment());
    return runInProcess(payload, kSeed, environment());
  }

  LaunchOutcome launchMarker() const { return launch(QRN_TEST_LAUNCHER, fileBytes(QRN_TEST_PAYLOAD)); }

  bool tmpEmpty() const { return fs::is_empty(tmp_); }

  // The launcher's folders in the temporary folder.
  std::vector<fs::path> payloadFolders() const {
    std::vector<fs::path> folders;
    // Links are left out although their names may fit, so a planted link does not count as a
    // folder that the launcher made.
    for (const auto& entry : fs::directory_iterator(tmp_))
      if (entry.path().filename().string().starts_with("qrnse-installer-") && !entry.is_symlink())
        folders.push_back(entry.path());
    return folders;
  }

  // Waits up to 20 s for nobody to hold `folder`'s lock.
  static bool unlockedWithin(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool unlocked = false;
    for (int i = 0; i < 400 && !unlocked; ++i) {
      // Success means that this function holds the lock for a moment itself; closing the
      // descriptor gives it back. 400 tries of 50 ms make the 20 s. A folder that cannot be opened
      // counts as not unlocked.
      unlocked = flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (!unlocked) usleep(50000);
    }
    close(fd);
    return unlocked;
  }

  // Every user may enter it, as the other user and nobody must.
  const fixture::SharedFolder shared_{0755};
  fs::path tmp_;
  fs::path marker_;
};

TEST_F(LauncherRunTest, SomeoneElseGetsTheAdministratorMessageAndNothingIsWritten) {
  LaunchOutcome outcome;
  if (isAdministrator()) {
    // A copy that user may read and run, outside the build tree.
    const fs::path copy = shared_.path() / "launcher";
    fs::copy_file(QRN_TEST_LAUNCHER, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    outcome = runProgram(copy, environment(), kNobody);
  } else {
    // Without root's rights the program can be run as it is, since the user is already the wrong
    // one.
    outcome = runProgram(QRN_TEST_LAUNCHER, environment());
  }
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.errorText, "Install Error: " + std::string(kNotAdministratorMessage) + "\n");
  // The user could have written into this folder, so its being empty shows that the check comes
  // before any file is made.
  EXPECT_TRUE(tmpEmpty());
  EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(LauncherRunTest, TheAdministratorGetsTheCarriedInstallerWrittenIntoAFolderOfItsOwnAndStarted) {
  // With a umask of 0 nothing is taken away from the mode the launcher asks for, so 0700 below
  // must be its own choice. The old value returns before the first check, so a failure cannot leak
  // it into other tests.
  const mode_t umaskBefore = umask(0);
  const LaunchOutcome outcome = launchMarker();
  umask(umaskBefore);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_EQ(outcome.errorText, "");
  const std::vector<fs::path> folders = payloadFolders();
  ASSERT_EQ(folders.size(), 1u) << "the temporary folder holds the installer's folder alone";
  const fs::path installer = folders.front() / kNameOfSeedOne;
  EXPECT_EQ(fileBytes(installer), fileBytes(QRN_TEST_PAYLOAD));
  EXPECT_EQ(fs::status(installer).permissions(), fs::perms::owner_all);
  // `lstat` does not follow links, so a link to a suitable folder would not pass. The mask 07777
  // also shows set-id and sticky bits, which must not be there.
  struct stat folder {};
  ASSERT_EQ(lstat(folders.front().c_str(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 07777, 0700u) << "whatever the umask";
  EXPECT_EQ(folder.st_uid, geteuid());
  // The launcher starts the installer and does not wait for it, so the marker may come after the
  // launcher has ended.
  ASSERT_TRUE(appears(marker_)) << "the installer was not started";
  // The installer may still be writing its lines; wait for the whole of them.
  for (int i = 0; i < 100 && fs::file_size(marker_) == 0; ++i) usleep(50000);
  std::ifstream marker(marker_);
  std::string startedAs, payloadVariable;
  std::getline(marker, startedAs);
  std::getline(marker, payloadVariable);
  EXPECT_EQ(startedAs, installer.string()) << "argv[0] is the file itself";
  EXPECT_EQ(payloadVariable, installer.string()) << "the installer is told that the file is the launcher's";
  EXPECT_TRUE(fs::exists(installer)) << "the launcher does not remove the installer";
}

// What another user may have put into the temporary folder beforehand: at the
// installer's name, and at names like those of the installer's folders.
struct PlantedCase {
  const char* label;
  // Returns whether the planting worked, so that a case cannot pass because nothing was there. The
  // functions run as the other user; `victim` is the file that must not change.
  bool (*plant)(const fs::path& tmp, const fs::path& victim);
};

bool plantFileAtTheName(const fs::path& tmp, const fs::path&) {
  std::ofstream(tmp / kNameOfSeedOne) << "planted";
  return fs::exists(tmp / kNameOfSeedOne);
}
// If the launcher opened this name in the temporary folder for writing and followed the link, it
// would overwrite `victim`.
bool plantLinkAtTheName(const fs::path& tmp, const fs::path& victim) {
  return symlink(victim.c_str(), (tmp / kNameOfSeedOne).c_str()) == 0;
}
bool plantFolderAtTheName(const fs::path& tmp, const fs::path&) {
  std::error_code error;
  fs::create_directory(tmp / kNameOfSeedOne, error);
  std::ofstream(tmp / kNameOfSeedOne / "inside") << "planted";
  return !error;
}
// Both names fit the pattern by which old installer folders are known. Nobody holds a lock on
// them, yet they must stay, unlike a folder left by an earlier launch. Clearing through the link
// would reach the folder that holds `victim`.
bool plantInstallerFolders(const fs::path& tmp, const fs::path& victim) {
  std::error_code error;
  fs::create_directory(tmp / "qrnse-installer-abcdef", error);
  std::ofstream(tmp / "qrnse-installer-abcdef" / kNameOfSeedOne) << "planted";
  return !error && symlink(victim.parent_path().c_str(), (tmp / "qrnse-installer-ghijkl").c_str()) == 0;
}

// Everything in `folder`, each entry's kind and bytes, links as links.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    // The question about links comes first because `is_directory` follows them and would call a
    // link to a folder a folder. The iterator does not go down into linked folders either.
    if (entry.is_symlink())
      contents[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      contents[name] = "folder";
    else {
      const auto bytes = fileBytes(entry.path());
      contents[name] = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  return contents;
}

TEST_F(LauncherRunTest, WhatAnotherUserPutInTheTemporaryFolderNeitherStopsTheInstallerNorIsTouched) {
  const PlantedCase cases[] = {
      {"a file at the installer's name", plantFileAtTheName},
      {"a link at the installer's name to a file of root's", plantLinkAtTheName},
      {"a folder at the installer's name", plantFolderAtTheName},
      {"a folder and a link named like the installer's folders", plantInstallerFolders},
  };
  for (const PlantedCase& c : cases) {
    // The temporary folder is built anew for each case, so what one case planted or launched
    // cannot hide or cause a failure in the next. The marker goes too, or it would report an
    // earlier start.
    fs::remove_all(tmp_);
    fs::create_directory(tmp_);
    fs::permissions(tmp_, fs::perms::all | fs::perms::sticky_bit);
    fs::remove(marker_);
    const fs::path victim = shared_.path() / "precious";
    std::ofstream(victim) << "root must not overwrite this";
    // Planting under the other user's id gives the entries their true owner. The function returns
    // 0 for success, like a process.
    ASSERT_EQ(fixture::asOtherUser([&] { return c.plant(tmp_, victim) ? 0 : 1; }), 0) << c.label;
    const auto planted = contentsOf(tmp_);

    const LaunchOutcome outcome = launchMarker();
    EXPECT_EQ(outcome.exitCode, 0) << c.label << ": " << outcome.errorText;
    EXPECT_TRUE(appears(marker_)) << c.label << ": the installer was not started";
    auto after = contentsOf(tmp_);
    // The launch rightly adds a folder of its own, so new names are dropped before comparing.
    // Planted entries that were removed or changed still show as a difference.
    std::erase_if(after, [&](const auto& entry) { return !planted.contains(entry.first); });
    EXPECT_EQ(after, planted) << c.label;
    std::ifstream kept(victim);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "root must not overwrite this") << c.label;
  }
}

TEST_F(LauncherRunTest, AFolderThatAKilledInstallerLeftIsRemovedByTheNextLaunchAndALiveOneIsKept) {
  // This first launch supplies the folder left behind; no installer has to be killed, because the
  // test's payload never removes its folder.
  ASSERT_EQ(launchMarker().exitCode, 0);
  ASSERT_TRUE(appears(marker_));
  const std::vector<fs::path> left = payloadFolders();
  ASSERT_EQ(left.size(), 1u);
  // The test installer does not remove its folder; once it has ended, nothing holds the folder.
  ASSERT_TRUE(unlockedWithin(left.front())) << "the test installer did not end";
  const fs::path live = tmp_ / "qrnse-installer-live00";
  fs::create_directory(live);
  std::ofstream(live / kNameOfSeedOne) << "an installer at work";
  // The lock belongs to this opening of the folder, so it also holds against another opening in
  // the same process, as when the launcher runs inside the test.
  const int held = open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  // Removing the marker makes the next wait speak for the second launch. The lock is released only
  // after that, so the live folder stays held while the launcher looks for old ones.
  fs::remove(marker_);
  ASSERT_EQ(launchMarker().exitCode, 0);
  ASSERT_TRUE(appears(marker_));
  close(held);
  const std::vector<fs::path> now = payloadFolders();
  EXPECT_FALSE(fs::exists(left.front())) << "the folder nobody held is gone";
  EXPECT_TRUE(fs::exists(live / kNameOfSeedOne)) << "the folder a live installer holds stays";
  // Two folders in all: the one left behind is gone, and the held one and the new launch's own
  // remain.
  EXPECT_EQ(now.size(), 2u) << "the live folder and the new one";
}

TEST_F(LauncherRunTest, AnEmptyInstallerGivesTheFailureMessage) {
  // The empty list matches the program built with an empty payload, so both ways of running give
  // the launcher nothing to write.
  const LaunchOutcome outcome = launch(QRN_EMPTY_LAUNCHER, {});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find(kUnexpectedFailureMessage), std::string::npos) << outcome.errorText;
  EXPECT_TRUE(tmpEmpty());
}

TEST_F(LauncherRunTest, AFileThatCannotBeStartedGivesTheFailureMessage) {
  // Bytes that are no program: the start fails and the launcher says so.
  const std::vector<std::byte> notAProgram(16, std::byte{0});
  // Runs inside the test even for root, because these bytes are not built into any launcher
  // program.
  const LaunchOutcome outcome = runInProcess(notAProgram, kSeed, environment());
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find(kUnexpectedFailureMessage), std::string::npos) << outcome.errorText;
  EXPECT_TRUE(tmpEmpty()) << "the installer's folder goes with the failed launch";
}

}  // namespace
}  // namespace launcher_test
