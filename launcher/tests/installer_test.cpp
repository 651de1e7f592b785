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
#include <sstream>

#include "LauncherRun.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/Guid.h"
#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "productkey/ProductKey.h"
#include "server/typelib/QrnSEServer.h"
#include "testing/ChildProcess.h"
#include "testing/builders/FlashReleases.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using fixture::inChildProcess;

std::optional<std::u16string> textValue(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  std::u16string text(512, u'\0');
  DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
  DWORD type = 0;
  const LONG status =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  text.resize(size / sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

int runTool(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What Debian's PIL reads from a picture file: "<format> <width>x<height> <mode> <painted>",
// where painted says that some pixel is not fully transparent; "refused: ..." when PIL refuses it.
std::string pictureAsPilReadsIt(const fs::path& file) {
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

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qrn-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    prefix_ = root_ / "opt" / "qrnse";
    systemRegistry_ = root_ / "etc" / "qrnse" / "registry";
    applications_ = root_ / "applications";
    mime_ = root_ / "mime";
    icons_ = root_ / "icons";
    fs::create_directories(root_ / "home");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> env{{"QRN_INSTALL_PREFIX", prefix_.string()},
                                           {"QRN_SYSTEM_REGISTRY_FILE", systemRegistry_.string()},
                                           {"QRN_APPLICATIONS_DIR", applications_.string()},
                                           {"QRN_MIME_DIR", mime_.string()},
                                           {"QRN_ICONS_DIR", icons_.string()},
                                           {"QRN_REGISTRY_FILE", (root_ / "user-registry").string()},
                                           {"HOME", (root_ / "home").string()},
                                           {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env[name] = value;
    return env;
  }

  LaunchOutcome install() const { return runProgram(QRN_INSTALLER, environment()); }

  // What a fresh process of any user finds through the system file alone:
  // 0, or the number of the first check that failed.
  int checkThroughTheSystemFile() const {
    const fs::path release = root_ / "release.bio";
    {
      const auto image = fixture::flashReleaseWithLogo();
      std::ofstream(release, std::ios::binary)
          .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    const fs::path noUserFile = root_ / "nobody-registry";
    const std::string serverLibrary = (prefix_ / "lib" / "libQrnSEServer.so").string();
    const std::string dosFolder = (prefix_ / "dos").string();
    return inChildProcess([&]() -> int {
      setenv("QRN_REGISTRY_FILE", noUserFile.c_str(), 1);
      setenv("QRN_SYSTEM_REGISTRY_FILE", systemRegistry_.c_str(), 1);
      if (FAILED(CoInitialize(nullptr))) return 1;
      CLSID clsid{};
      if (CLSIDFromProgID(u"qUarnex.Server.1", &clsid) != S_OK) return 2;
      const auto inproc =
          textValue(HKEY_CLASSES_ROOT, u"CLSID\\" + guidToString16(clsid) + u"\\InprocServer32", nullptr);
      if (!inproc || utf16ToUtf8(*inproc) != serverLibrary) return 3;
      int result = 0;
      {
        CComPtr<IServer> server;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, uuidof<IServer>(),
                             reinterpret_cast<void**>(&server)) != S_OK)
          return 4;
        // The server creates the engine through the registry to answer this;
        // it reads the image beside the map file it is given.
        CComBSTR path(utf8ToUtf16((root_ / "release.qrn").string()).c_str());
        VARIANT_BOOL isModuleImage = VARIANT_FALSE;
        if (server->IsFlexBios(path, &isModuleImage) != S_OK)
          result = 5;
        else if (isModuleImage != VARIANT_TRUE)
          result = 6;
      }
      if (result == 0 &&
          textValue(HKEY_LOCAL_MACHINE, kProductKeyPath, kPackageVersionValue) != utf8ToUtf16(QRN_VERSION))
        result = 7;
      if (result == 0 &&
          textValue(HKEY_LOCAL_MACHINE, kProductKeyPath, kDosLocationValue) != utf8ToUtf16(dosFolder))
        result = 8;
      if (result == 0 && fs::exists(noUserFile)) result = 9;
      return result;
    });
  }

  // What a builder puts in the DOS tool's folder: the tool, a hidden file and
  // a folder of its own, one file executable.
  void putBuildersDosFiles() const {
    const fs::path dos = prefix_ / "dos";
    std::ofstream(dos / "quarnex.exe", std::ios::binary) << std::string(300000, 'q');
    fs::permissions(dos / "quarnex.exe", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(dos / ".settings") << "hidden";
    fs::create_directories(dos / "tools");
    std::ofstream(dos / "tools" / "ombrel.exe") << "flash utility";
  }
  void expectBuildersDosFiles() const {
    const fs::path dos = prefix_ / "dos";
    EXPECT_EQ(readText(dos / "quarnex.exe"), std::string(300000, 'q'));
    EXPECT_NE(fs::status(dos / "quarnex.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(readText(dos / ".settings"), "hidden");
    EXPECT_EQ(readText(dos / "tools" / "ombrel.exe"), "flash utility");
  }

  fs::path root_, prefix_, systemRegistry_, applications_, mime_, icons_;
};

TEST_F(InstallerTest, InstallsTheTreeAndRegistersTheServerAndEngineForEveryUser) {
  const LaunchOutcome outcome = install();
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errorText;
  for (const char* file : {"bin/QRNSEGUI", "share/qrnse/help/context-1.html", "bin/qrn-regsvr",
                           "bin/qrn-product-key", "lib/libQrnSEServer.so", "lib/libQrnFlexEngine.so",
                           "lib/libqrn_platform_runtime.so", "share/qrnse/qrnse-workspace.xml"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  EXPECT_TRUE(fs::is_directory(prefix_ / "dos"));
  EXPECT_EQ(fs::status(systemRegistry_).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_FALSE(fs::exists(root_ / "user-registry")) << "the installer writes only the system file";
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

TEST_F(InstallerTest, TheDesktopEntryStartsTheGuiFromThePrefixAndPassesValidation) {
  ASSERT_EQ(install().exitCode, 0);
  const fs::path entry = applications_ / "qrnse.desktop";
  const std::string text = readText(entry);
  EXPECT_NE(text.find("Exec=" + (prefix_ / "bin" / "QRNSEGUI").string() + " %f\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("MimeType=application/x-qrnse-workspace;\n"), std::string::npos) << text;
  EXPECT_EQ(runTool("desktop-file-validate '" + entry.string() + "'"), 0)
      << "desktop-file-validate refused it or is missing";
  EXPECT_TRUE(fs::exists(applications_ / "mimeinfo.cache")) << "the desktop database was refreshed";
}

TEST_F(InstallerTest, TheMenuEntryAndWorkspaceFilesShowTheProgramsIconFromTheDesktopsTheme) {
  ASSERT_EQ(install().exitCode, 0);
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
  const fs::path check = root_ / "mime-check";
  fs::create_directories(check / "packages");
  fs::copy_file(prefix_ / "share/qrnse/qrnse-workspace.xml", check / "packages/qrnse-workspace.xml");
  ASSERT_EQ(runTool("update-mime-database '" + check.string() + "'"), 0)
      << "update-mime-database refused it or is missing";
  EXPECT_NE(readText(check / "globs2").find(":application/x-qrnse-workspace:*.qrw"), std::string::npos);
  EXPECT_NE(readText(mime_ / "globs2").find(":application/x-qrnse-workspace:*.qrw"), std::string::npos)
      << "the installer refreshed its MIME folder";
}

TEST_F(InstallerTest, InstallingAgainReplacesTheInstallationButKeepsTheBuildersDosFiles) {
  ASSERT_EQ(install().exitCode, 0);
  std::ofstream(prefix_ / "bin" / "left-over") << "from before";
  putBuildersDosFiles();
  const LaunchOutcome again = install();
  ASSERT_EQ(again.exitCode, 0) << again.errorText;
  EXPECT_FALSE(fs::exists(prefix_ / "bin" / "left-over"));
  expectBuildersDosFiles();
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "lib" / "libQrnSEServer.so"));
  for (const auto& entry : fs::directory_iterator(prefix_.parent_path()))
    EXPECT_EQ(entry.path().filename(), "qrnse") << "no staging folder is left beside the prefix";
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
  ASSERT_TRUE(fs::is_symlink(prefix_ / "dos"));
  EXPECT_EQ(fs::read_symlink(prefix_ / "dos"), own);
  EXPECT_EQ(readText(prefix_ / "dos" / "quarnex.exe"), "tool");
}

TEST_F(InstallerTest, AFailedInstallationOverAnEarlierOneKeepsTheEarlierOne) {
  ASSERT_EQ(install().exitCode, 0);
  std::ofstream(prefix_ / "bin" / "left-over") << "from before";
  putBuildersDosFiles();
  // A damaged system registry file is refused, so the registration fails.
  std::ofstream(systemRegistry_, std::ios::trunc) << "damaged";
  const LaunchOutcome again = install();
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.errorText.find("did not register"), std::string::npos) << again.errorText;
  EXPECT_EQ(readText(prefix_ / "bin" / "left-over"), "from before");
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "lib" / "libQrnSEServer.so"));
  expectBuildersDosFiles();
  for (const auto& entry : fs::directory_iterator(prefix_.parent_path()))
    EXPECT_EQ(entry.path().filename(), "qrnse") << "no staging folder is left beside the prefix";
}

TEST_F(InstallerTest, AFolderThatIsNoInstallationIsNotReplaced) {
  fs::create_directories(prefix_);
  std::ofstream(prefix_ / "someone-elses") << "keep";
  const LaunchOutcome outcome = install();
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find("not an installation"), std::string::npos) << outcome.errorText;
  EXPECT_TRUE(fs::exists(prefix_ / "someone-elses"));
  EXPECT_FALSE(fs::exists(systemRegistry_));
}

TEST_F(InstallerTest, QrnWrapperWritesTheBuiltInstallerAndTheInstallationFollows) {
  const fs::path tmp = root_ / "tmp";
  fs::create_directories(tmp);
  auto env = environment();
  env["TMPDIR"] = tmp.string();
  const LaunchOutcome outcome = runProgram(QRN_WRAPPER, env);
  if (geteuid() != 0) {
    // Only root installs; the administrator's run is what CI does.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(fs::is_empty(tmp));
    return;
  }
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errorText;
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(tmp)) written.push_back(entry.path());
  ASSERT_EQ(written.size(), 1u);
  const std::string name = written.front().filename().string();
  EXPECT_TRUE(name.starts_with("QRN_INSTALL_") && name.ends_with(".EXE")) << name;
  EXPECT_EQ(fileBytes(written.front()), fileBytes(QRN_INSTALLER));
  // The desktop database is refreshed last.
  ASSERT_TRUE(appears(applications_ / "mimeinfo.cache")) << "the installation did not finish";
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

}  // namespace
}  // namespace launcher_test
