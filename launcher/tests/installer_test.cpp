// The built installer end to end, with its prefix, the system registry file
// and the desktop and MIME folders in a test folder: the tree, the server and
// engine reached through the system file by a process without a user
// registry, the product key, the desktop entry, MIME type and icon as the
// desktop's own tools take them, installing again, and QrnWrapper carrying it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "InstallerFixture.h"
#include "LauncherRun.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;

// Runs a shell command, so callers quote their paths. A tool that is not installed gives the
// shell's 127 and a death by signal gives -1, so neither passes for success.
int runTool(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What Debian's PIL reads from a picture file: "<format> <width>x<height> <mode> <painted>",
// where painted says that some pixel is not fully transparent; "refused: ..." when PIL refuses it.
std::string pictureAsPilReadsIt(const fs::path& file) {
  // verify() checks the file but leaves the image unusable, hence the second open; load() then
  // decodes the pixels. A picture without an alpha channel makes getchannel raise, which ends
  // Python with an error and counts as refused. A good 48 by 48 icon prints PNG 48x48 RGBA True.
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; Image.open(sys.argv[1]).verify(); "
      "im = Image.open(sys.argv[1]); im.load(); "
      "print(im.format, '%dx%d' % im.size, im.mode, im.getchannel('A').getbbox() is not None)\" '" +
      file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : "refused: " + output;
}

TEST_F(InstallerTest, InstallsTheTreeAndRegistersTheServerAndEngineForEveryUser) {
  const LaunchOutcome outcome = install();
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errorText;
  for (const char* file : {"bin/QRNSEGUI", "share/qrnse/help/context-1.html", "bin/qrn-regsvr",
                           "bin/qrn-product-key", "lib/libQrnSEServer.so", "lib/libQrnFlexEngine.so",
                           "lib/libqrn_platform_runtime.so", "share/qrnse/qrnse-workspace.xml"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  EXPECT_TRUE(fs::is_directory(prefix_ / "dos"));
  // The mask leaves just the read bit for others, whatever the remaining permissions are: without
  // that bit another user's process could not look up the server.
  EXPECT_EQ(fs::status(systemRegistry_).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_FALSE(fs::exists(root_ / "user-registry")) << "the installer writes only the system file";
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

TEST_F(InstallerTest, TheDesktopEntryStartsTheGuiFromThePrefixAndPassesValidation) {
  ASSERT_EQ(install().exitCode, 0);
  const fs::path entry = applications_ / "qrnse.desktop";
  const std::string text = readText(entry);
  // The closing newline pins the whole value: the full path of the installed program and %f,
  // through which the desktop passes one file, with nothing after it.
  EXPECT_NE(text.find("Exec=" + (prefix_ / "bin" / "QRNSEGUI").string() + " %f\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("MimeType=application/x-qrnse-workspace;\n"), std::string::npos) << text;
  EXPECT_EQ(runTool("desktop-file-validate '" + entry.string() + "'"), 0)
      << "desktop-file-validate refused it or is missing";
  EXPECT_TRUE(fs::exists(applications_ / "mimeinfo.cache")) << "the desktop database was refreshed";
}

TEST_F(InstallerTest, TheMenuEntryAndWorkspaceFilesShowTheProgramsIconFromTheDesktopsTheme) {
  ASSERT_EQ(install().exitCode, 0);
  // Icon holds a bare name, without folder or extension, so the desktop looks it up in its icon
  // theme; the hicolor files checked below are what that lookup can find.
  EXPECT_NE(readText(applications_ / "qrnse.desktop").find("\nIcon=qrnse\n"), std::string::npos);
  // update-mime-database lists the icon each type names.
  EXPECT_NE(readText(mime_ / "icons").find("application/x-qrnse-workspace:qrnse\n"), std::string::npos)
      << "the MIME type names no icon, or update-mime-database is missing";
  for (int size : {32, 48, 128}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = icons_ / "hicolor" / square / "apps" / "qrnse.png";
    EXPECT_EQ(pictureAsPilReadsIt(icon), "PNG " + square + " RGBA True\n")
        << icon << " (the oracle is python3-pil for /usr/bin/python3)";
  }
}

TEST_F(InstallerTest, TheMimePackageIsAcceptedAndGlobsWorkspaceFiles) {
  ASSERT_EQ(install().exitCode, 0);
  // A separate folder, with the package under packages where update-mime-database looks, shows
  // that the tool accepts the file apart from what the installer did with it.
  const fs::path check = root_ / "mime-check";
  fs::create_directories(check / "packages");
  fs::copy_file(prefix_ / "share/qrnse/qrnse-workspace.xml", check / "packages/qrnse-workspace.xml");
  ASSERT_EQ(runTool("update-mime-database '" + check.string() + "'"), 0)
      << "update-mime-database refused it or is missing";
  // A globs2 line begins with a weight, as in 50:application/x-qrnse-workspace:*.qrw; the search
  // starts at the colon so that the weight does not matter.
  EXPECT_NE(readText(check / "globs2").find(":application/x-qrnse-workspace:*.qrw"), std::string::npos);
  EXPECT_NE(readText(mime_ / "globs2").find(":application/x-qrnse-workspace:*.qrw"), std::string::npos)
      << "the installer refreshed its MIME folder";
}

TEST_F(InstallerTest, InstallingAgainReplacesTheInstallationButKeepsTheBuildersDosFiles) {
  ASSERT_EQ(install().exitCode, 0);
  // A file that no installation contains tells replacing from unpacking over the old tree: it must
  // go, while the builder's files must stay.
  std::ofstream(prefix_ / "bin" / "left-over") << "from before";
  putBuildersDosFiles();
  const LaunchOutcome again = install();
  ASSERT_EQ(again.exitCode, 0) << again.errorText;
  EXPECT_FALSE(fs::exists(prefix_ / "bin" / "left-over"));
  expectBuildersDosFiles();
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "lib" / "libQrnSEServer.so"));
  for (const auto& entry : fs::directory_iterator(prefix_.parent_path())) {
    const fs::path name = entry.path().filename();
    EXPECT_TRUE(name == "qrnse" || name == kLockFileName)
        << name << ": no staging folder is left beside the prefix";
  }
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

TEST_F(InstallerTest, InstallingAgainKeepsADosFolderTheBuilderLinkedElsewhere) {
  ASSERT_EQ(install().exitCode, 0);
  const fs::path own = root_ / "builders-dos";
  fs::create_directories(own);
  std::ofstream(own / "quarnex.exe") << "tool";
  fs::remove_all(prefix_ / "dos");
  fs::create_directory_symlink(own, prefix_ / "dos");
  ASSERT_EQ(install().exitCode, 0);
  // The link itself must survive, not a copied folder with the same contents. Reading through it
  // then shows that removing the old tree did not follow the link into the builder's folder.
  ASSERT_TRUE(fs::is_symlink(prefix_ / "dos"));
  EXPECT_EQ(fs::read_symlink(prefix_ / "dos"), own);
  EXPECT_EQ(readText(prefix_ / "dos" / "quarnex.exe"), "tool");
}

TEST_F(InstallerTest, AFailedInstallationOverAnEarlierOneKeepsTheEarlierOne) {
  ASSERT_EQ(install().exitCode, 0);
  // Here the marker must survive: it shows that the prefix holds the earlier tree and not a
  // freshly unpacked one.
  std::ofstream(prefix_ / "bin" / "left-over") << "from before";
  putBuildersDosFiles();
  // A damaged system registry file is refused, so the registration fails.
  std::ofstream(systemRegistry_, std::ios::trunc) << "damaged";
  const LaunchOutcome again = install();
  EXPECT_EQ(again.exitCode, 1);
  // This message places the failure at the registration; a run refused at some earlier check would
  // say little about keeping the old tree.
  EXPECT_NE(again.errorText.find("did not register"), std::string::npos) << again.errorText;
  EXPECT_EQ(readText(prefix_ / "bin" / "left-over"), "from before");
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "lib" / "libQrnSEServer.so"));
  expectBuildersDosFiles();
  for (const auto& entry : fs::directory_iterator(prefix_.parent_path())) {
    const fs::path name = entry.path().filename();
    EXPECT_TRUE(name == "qrnse" || name == kLockFileName)
        << name << ": no staging folder is left beside the prefix";
  }
}

// A prefix that holds files but no installation must be left as it is. The absent system registry
// shows that the refusal comes before anything is registered.
TEST_F(InstallerTest, AFolderThatIsNoInstallationIsNotReplaced) {
  fs::create_directories(prefix_);
  std::ofstream(prefix_ / "someone-elses") << "keep";
  const LaunchOutcome outcome = install();
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find("not an installation"), std::string::npos) << outcome.errorText;
  EXPECT_TRUE(fs::exists(prefix_ / "someone-elses"));
  EXPECT_FALSE(fs::exists(systemRegistry_));
}

// Damage that only gzip sees: tar reads whole files either way.
TEST_F(InstallerTest, AnInstallerWhoseArchiveIsDamagedInstallsNothing) {
  const std::vector<std::byte> built = fileBytes(QRN_INSTALLER);
  ASSERT_GT(built.size(), 8u);
  struct Damage {
    const char* label;
    std::vector<std::byte> bytes;
  };
  // The archive ends the installer file, and a gzip stream ends in eight bytes: a four-byte CRC,
  // then a four-byte length.
  Damage cases[] = {{"the checksum at its end changed", built},
                    {"cut short before its checksum", {built.begin(), built.end() - 8}}};
  // In an installer of 1000 bytes the CRC lies at 992 to 995 and this changes byte 994. A nonzero
  // mask cannot leave the byte as it was, so the stored CRC is sure to differ.
  cases[0].bytes[built.size() - 6] ^= std::byte{0x55};
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.label);
    const fs::path installer = root_ / "damaged-installer.sh";
    // The unnamed stream is closed at the end of this statement, before the file is run: the
    // system can refuse to execute a file still open for writing.
    std::ofstream(installer, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damage.bytes.data()),
               static_cast<std::streamsize>(damage.bytes.size()));
    // The stream creates the file without execute permission, and runProgram starts it directly.
    fs::permissions(installer, fs::perms::owner_all);
    const LaunchOutcome outcome = runProgram(installer, environment());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errorText.find("is damaged"), std::string::npos) << outcome.errorText;
    EXPECT_FALSE(fs::exists(prefix_));
    EXPECT_FALSE(fs::exists(systemRegistry_));
    EXPECT_EQ(leftovers(), "");
  }
}

// The wrapper ends while the installer it started still waits for the lock held here. The test can
// then see what was written, release the lock and watch the installation finish on its own.
TEST_F(InstallerTest, QrnWrapperWritesTheBuiltInstallerAndTheInstallationFollowsAndRemovesIt) {
  auto env = environment();
  env["TMPDIR"] = tmp_.string();
  // The installer waits for this lock (one installation at a time beside the
  // prefix), so its file can be read before it ends.
  env["QRN_INSTALL_LOCK_SECONDS"] = "300";
  fs::create_directories(prefix_.parent_path());
  auto besidePrefix = std::make_unique<HeldLock>(prefix_.parent_path() / kLockFileName);
  ASSERT_TRUE(besidePrefix->held());
  const LaunchOutcome outcome = runProgram(QRN_WRAPPER, env);
  if (geteuid() != 0) {
    // Only root installs; the administrator's run is what CI does.
    besidePrefix.reset();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(fs::is_empty(tmp_));
    return;
  }
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errorText;
  // The paths are collected while the lock is still held, since the installer removes its file and
  // folder once it can go on.
  std::vector<fs::path> written;
  for (const auto& folder : fs::directory_iterator(tmp_))
    for (const auto& entry : fs::directory_iterator(folder.path())) written.push_back(entry.path());
  // Without this release the installer would wait for up to its 300 s, longer than the 60 s that
  // becomesEmpty allows.
  besidePrefix.reset();
  ASSERT_EQ(written.size(), 1u);
  const std::string name = written.front().filename().string();
  EXPECT_TRUE(name.starts_with("QRN_INSTALL_") && name.ends_with(".EXE")) << name;
  EXPECT_TRUE(written.front().parent_path().filename().string().starts_with("qrnse-installer-"));
  EXPECT_EQ(fileBytes(written.front()), fileBytes(QRN_INSTALLER));
  // The installer removes its file and folder last.
  ASSERT_TRUE(becomesEmpty(tmp_)) << "the installer's file is left in the temporary folder";
  // An empty folder shows just that the installer ended; the refreshed desktop database and the
  // registered server show that it got through its work.
  EXPECT_TRUE(fs::exists(applications_ / "mimeinfo.cache")) << "the installation did not finish";
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

}  // namespace
}  // namespace launcher_test
