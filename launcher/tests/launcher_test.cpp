// The launcher: its name generator, temporary folder and administrator check,
// and the test launchers run as the administrator and as another user, with
// whatever stands at the installer file's name beforehand.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "LauncherRun.h"
#include "launcher/AdministratorAccess.h"
#include "launcher/InstallErrorBox.h"
#include "launcher/InstallerFile.h"
#include "launcher/MsvcRandom.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;

// Seed 1 names the file after the generator's first number.
constexpr unsigned kSeed = 1;
constexpr const char* kNameOfSeedOne = "QRN_INSTALL_41.EXE";
constexpr int kNobody = 65534;

bool isAdministrator() { return geteuid() == 0; }

TEST(MsvcRandomTest, SeedOneGivesTheRuntimesFirstNumbers) {
  MsvcRandom random(1);
  EXPECT_EQ(random.Next(), 41);
  EXPECT_EQ(random.Next(), 18467);
  EXPECT_EQ(random.Next(), 6334);
}

TEST(MsvcRandomTest, NumbersStayBelow32768) {
  MsvcRandom random(0xFFFFFFFFu);
  for (int i = 0; i < 10000; ++i) EXPECT_LE(random.Next(), 32767);
}

TEST(InstallerFileNameTest, FolderThenNameAndNumberWithTheExeEnding) {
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
  const fs::path folder = fs::temp_directory_path() / "qrn-launcher-tmpdir";
  fs::create_directories(folder);
  const fs::path file = folder / "a-file";
  std::ofstream(file) << "x";
  const char* saved = std::getenv("TMPDIR");
  const std::optional<std::string> original = saved ? std::optional<std::string>(saved) : std::nullopt;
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
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir->c_str(), 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(TemporaryFolder(), c.expected) << c.tmpdir.value_or("(unset)");
  }
  if (original)
    setenv("TMPDIR", original->c_str(), 1);
  else
    unsetenv("TMPDIR");
  fs::remove_all(folder);
}

TEST(AdministratorAccessTest, OnlyEffectiveUserIdZeroIsTheAdministrator) {
  EXPECT_EQ(CheckAdministratorAccess([] { return uid_t{0}; }), S_OK);
  EXPECT_EQ(CheckAdministratorAccess([] { return uid_t{1000}; }), E_FAIL);
  EXPECT_EQ(CheckAdministratorAccess([] { return uid_t{65534}; }), E_FAIL);
  EXPECT_EQ(CheckAdministratorAccess(&::geteuid), geteuid() == 0 ? S_OK : E_FAIL);
}

TEST(InstallErrorBoxTest, WithoutADisplayTheMessageGoesToStandardError) {
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
  for (const char* name : names) unsetenv(name);
  EXPECT_FALSE(DisplayAvailable());
  setenv("DISPLAY", ":0", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_FALSE(DisplayAvailable()) << "nobody could answer an off-screen box";
  unsetenv("DISPLAY");
}

// One run of a test launcher, as the administrator: the program itself when
// the tests run as root, RunLauncher through its seam otherwise.
class LauncherRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = shared_.path() / "tmp";
    fs::create_directory(tmp_);
    fs::permissions(tmp_, fs::perms::all);
    marker_ = shared_.path() / "marker";
  }

  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> env{{"TMPDIR", tmp_.string()},
                                           {"QRN_TEST_MARKER", marker_.string()},
                                           {"QRN_TEST_LAUNCHER_SEED", std::to_string(kSeed)},
                                           {"PATH", "/usr/bin:/bin"}};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env[name] = value;
    return env;
  }

  LaunchOutcome launch(const char* program, const std::vector<std::byte>& payload) const {
    if (isAdministrator()) return runProgram(program, environment());
    return runInProcess(payload, kSeed, environment());
  }

  LaunchOutcome launchMarker() const { return launch(QRN_TEST_LAUNCHER, fileBytes(QRN_TEST_PAYLOAD)); }

  bool tmpEmpty() const { return fs::is_empty(tmp_); }

  SharedFolder shared_;
  fs::path tmp_;
  fs::path marker_;
  fs::path installer_() const { return tmp_ / kNameOfSeedOne; }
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
    outcome = runProgram(QRN_TEST_LAUNCHER, environment());
  }
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.errorText, "Install Error: " + std::string(kNotAdministratorMessage) + "\n");
  EXPECT_TRUE(tmpEmpty());
  EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(LauncherRunTest, TheAdministratorGetsTheCarriedInstallerWrittenAndStarted) {
  const LaunchOutcome outcome = launchMarker();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_EQ(outcome.errorText, "");
  EXPECT_EQ(fileBytes(installer_()), fileBytes(QRN_TEST_PAYLOAD));
  EXPECT_EQ(fs::status(installer_()).permissions(), fs::perms::owner_all);
  ASSERT_TRUE(appears(marker_)) << "the installer was not started";
  // The installer may still be writing its line; wait for the whole of it.
  for (int i = 0; i < 100 && fs::file_size(marker_) == 0; ++i) usleep(50000);
  std::ifstream marker(marker_);
  std::string startedAs;
  std::getline(marker, startedAs);
  EXPECT_EQ(startedAs, installer_().string()) << "argv[0] is the file itself";
  EXPECT_TRUE(fs::exists(installer_())) << "the launcher does not remove the installer";
}

TEST_F(LauncherRunTest, ARegularFileAtTheNameIsReplaced) {
  std::ofstream(installer_()) << "an older installer that is much longer than the new one, "
                              << std::string(4096, 'x');
  fs::permissions(installer_(), fs::perms::owner_read | fs::perms::owner_write);
  const LaunchOutcome outcome = launchMarker();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_EQ(fileBytes(installer_()), fileBytes(QRN_TEST_PAYLOAD));
  EXPECT_EQ(fs::status(installer_()).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(appears(marker_));
}

TEST_F(LauncherRunTest, ALinkAtTheNameIsRemovedAndItsTargetLeftAlone) {
  const fs::path target = shared_.path() / "precious";
  std::ofstream(target) << "root must not overwrite this";
  fs::create_symlink(target, installer_());
  const LaunchOutcome outcome = launchMarker();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(installer_())));
  EXPECT_EQ(fileBytes(installer_()), fileBytes(QRN_TEST_PAYLOAD));
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "root must not overwrite this");
  EXPECT_TRUE(appears(marker_));
}

TEST_F(LauncherRunTest, AFolderAtTheNameGivesTheFailureMessage) {
  fs::create_directory(installer_());
  std::ofstream(installer_() / "inside") << "kept";
  const LaunchOutcome outcome = launchMarker();
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find(kUnexpectedFailureMessage), std::string::npos) << outcome.errorText;
  EXPECT_TRUE(fs::exists(installer_() / "inside"));
  EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(LauncherRunTest, AnEmptyInstallerGivesTheFailureMessage) {
  const LaunchOutcome outcome = launch(QRN_EMPTY_LAUNCHER, {});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find(kUnexpectedFailureMessage), std::string::npos) << outcome.errorText;
  EXPECT_TRUE(tmpEmpty());
}

TEST_F(LauncherRunTest, AFileThatCannotBeStartedGivesTheFailureMessage) {
  // Bytes that are no program: the start fails and the launcher says so.
  const std::vector<std::byte> notAProgram(16, std::byte{0});
  const LaunchOutcome outcome = runInProcess(notAProgram, kSeed, environment());
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find(kUnexpectedFailureMessage), std::string::npos) << outcome.errorText;
}

}  // namespace
}  // namespace launcher_test
