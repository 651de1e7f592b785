/*
 * Runs the installer against a fresh folder tree and inspects what it leaves there. SetUp chooses
 * a base folder that only root can change, makes root_ in it and derives the other paths from
 * root_. environment() passes those paths to the programs, and the checks read the same paths back
 * afterwards, so a new path has to be added in both places. TearDown deletes the whole tree.
 */
#include "InstallerFixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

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
namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a comparison with expected contents fails
// without an exception.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keys are paths relative to the folder, so listings taken at different places or times can be
// compared directly. The mode is printed in decimal: a 12-byte file of mode 0755 is "file 12 493".
// A folder that cannot be opened gives an empty listing.
TreeListing treeOf(const fs::path& folder) {
  TreeListing listing;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().lexically_relative(folder).string();
    struct stat info {};
    // lstat describes a link itself, not its target. An entry can vanish between the directory
    // read and this call, which is recorded and does not end the walk.
    if (lstat(it->path().c_str(), &info) != 0)
      listing[name] = "gone";
    else if (S_ISLNK(info.st_mode))
      listing[name] = "link to " + fs::read_symlink(it->path()).string();
    else if (S_ISDIR(info.st_mode))
      listing[name] = "folder";
    else
      listing[name] = "file " + std::to_string(info.st_size) + " " + std::to_string(info.st_mode & 07777);
  }
  return listing;
}

// flock waits here until any other holder lets go. held_ is computed from fd_, so fd_ must stay
// declared before it in the class. The fchmod gives mode 0600 whatever the umask is.
HeldLock::HeldLock(const fs::path& lockFile)
    : fd_(open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)),
      held_(fd_ >= 0 && fchmod(fd_, 0600) == 0 && flock(fd_, LOCK_EX) == 0) {}

// Closing the descriptor releases the lock. O_CLOEXEC keeps it out of programs executed meanwhile,
// which would otherwise go on holding the lock.
HeldLock::~HeldLock() {
  if (fd_ >= 0) close(fd_);
}

namespace {
using fixture::inChildProcess;

// The first folder from `folder` up to / that does not suit the tests: the
// installer installs as root only where root alone can change things, and
// the tests' second user must still find his way through, as through a
// system's own folders.
std::string firstFolderUnfitForTheTests(fs::path folder) {
  // Every ancestor is checked, because whoever can write to one of them could rename what lies
  // below. A link on the way fails, as lstat does not see a folder there, and /tmp with mode 1777
  // fails despite its sticky bit. The path must be absolute; the loop needs its own stop at the
  // root, whose parent is itself.
  for (;; folder = folder.parent_path()) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != 0)
      return folder.string() + " is not root's";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return folder.string() + " can be changed by others";
    if ((info.st_mode & S_IXOTH) == 0) return folder.string() + " cannot be passed by others";
    if (folder == folder.root_path()) return {};
  }
}

std::optional<std::u16string> textValue(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  // Room for 512 units, 1024 bytes, terminator included; a value that cannot be read into it
  // counts as absent.
  std::u16string text(512, u'\0');
  DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
  DWORD type = 0;
  const LONG status =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  // The size comes back in bytes and may include the terminator: 8 bytes for "1.2" make 4 units,
  // and dropping the trailing zero leaves 3, so the result compares equal to a plain string.
  text.resize(size / sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

std::vector<CountedCall> readCallLog(const fs::path& log) {
  std::vector<CountedCall> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    int number = 0;
    CountedCall call;
    // The leading number is read only to step over it. The path is the rest of the line, so one
    // with spaces stays whole: "3 812 cp rename /a b" gives pid 812 and path "/a b".
    fields >> number >> call.pid >> call.command >> call.call;
    std::getline(fields >> std::ws, call.path);
    calls.push_back(call);
  }
  return calls;
}
}  // namespace

void InstallerTest::SetUp() {
  // Root installs nowhere others may add names, so not under /tmp: in the
  // build folder, or where the system keeps its own run-time files when the
  // build folder does not suit (a clone under /tmp, or in root's home).
  fs::path base = QRN_INSTALL_TEST_FOLDER;
  // Made before the check, which would report a missing folder as unfit.
  fs::create_directories(base);
  const std::string buildFault = firstFolderUnfitForTheTests(base);
  if (!buildFault.empty()) base = "/run";
  // Checks the chosen base again, since /run may not suit either; the message then also says why
  // the build folder was passed over.
  ASSERT_EQ(firstFolderUnfitForTheTests(base), "")
      << "the installer's tests need a folder that only root can change and others can pass: " << buildFault;
  std::string pattern = (base / "qrn-install-XXXXXX").string();
  // mkdtemp replaces the X characters in pattern itself, so the real name is read from it
  // afterwards. It makes the folder with mode 0700, hence the wider permissions set next.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  // Another local user may enter (not write) the test's folder, as a system's own folders let them.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  prefix_ = root_ / "opt" / "qrnse";
  systemRegistry_ = root_ / "etc" / "qrnse" / "registry";
  applications_ = root_ / "applications";
  mime_ = root_ / "mime";
  icons_ = root_ / "icons";
  tmp_ = root_ / "tmp";
  // Only these two folders are made here; the prefix, registry and desktop paths are merely named,
  // so a test starts without them.
  fs::create_directories(root_ / "home");
  fs::create_directories(tmp_);
}

// The error code overload keeps a failed removal from throwing. TearDown also runs when an
// assertion stopped SetUp early; root_ is then still empty and nothing is removed.
void InstallerTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Built from nothing instead of from this process's environment, so a developer's own settings do
// not reach the installer. Only the sanitizer options are carried over, and only those that are
// set.
std::map<std::string, std::string> InstallerTest::environment() const {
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

LaunchOutcome InstallerTest::installAs(int user, int limitSeconds) const {
  const fs::path copy = root_ / "installer-copy" / "qrnse-installer.sh";
  // The copy is made once per test and reused by later calls. Its mode 0755 and the passable root_
  // let an unprivileged user read and run it.
  if (!fs::exists(copy)) {
    fs::create_directories(copy.parent_path());
    fs::copy_file(QRN_INSTALLER, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  return runProgram(copy, environment(), user, {}, limitSeconds);
}

// Five folders: applications, the MIME packages folder and one for each of three icon sizes.
// lockFiles() adds the one beside the prefix, which makes six lock files.
std::vector<fs::path> InstallerTest::desktopFolders() const {
  std::vector<fs::path> folders{applications_, mime_ / "packages"};
  for (const char* size : {"32x32", "48x48", "128x128"})
    folders.push_back(icons_ / "hicolor" / size / "apps");
  return folders;
}

std::vector<fs::path> InstallerTest::lockFiles() const {
  std::vector<fs::path> files{prefix_.parent_path() / kLockFileName};
  for (const fs::path& folder : desktopFolders()) files.push_back(folder / kLockFileName);
  return files;
}

TracedRun InstallerTest::runKilledAt(const fs::path& program, int k) const {
  auto env = environment();
  env["TMPDIR"] = tmp_.string();
  // The leak check stops the program's threads with ptrace, which a traced process cannot.
  env["ASAN_OPTIONS"] += ":detect_leaks=0";
  const fs::path log = root_ / "calls.log";
  TracedRun run;
  run.outcome = runProgram(QRN_KILL_TREE, env, -1, {std::to_string(k), log.string(), program.string()});
  run.calls = readCallLog(log);
  // Removed so that a later run in the same test cannot pick up these calls.
  fs::remove(log);
  return run;
}

int InstallerTest::checkThroughTheSystemFile() const {
  const fs::path release = root_ / "release.bio";
  {
    // The inner scope closes the stream, so the image is fully on disk before the child process
    // reads it.
    const auto image = fixture::flashReleaseWithLogo();
    std::ofstream(release, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  const fs::path noUserFile = root_ / "nobody-registry";
  const std::string serverLibrary = (prefix_ / "lib" / "libQrnSEServer.so").string();
  const std::string dosFolder = (prefix_ / "dos").string();
  // A child process keeps the changed environment and the COM state out of the test process. Its
  // exit code is the number of the failed check, so each return value must stay distinct.
  return inChildProcess([&]() -> int {
    // This user file does not exist, so whatever is found must come from the system file; check 9
    // confirms that the lookups did not create it.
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
      // The scope releases the server and the path string before the remaining checks run.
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
    // textValue answers nullopt for a missing value, which differs from every string, so absence
    // fails these comparisons too.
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

std::string InstallerTest::missingRegisteredLibraries() const {
  const std::string text = readText(systemRegistry_);
  // Matches a quoted absolute path ending in .so; group 1 is the path without its quotes. A
  // registry file that cannot be read names no libraries, so the answer is empty then as well.
  static const std::regex library(R"re("(/[^"]+\.so)")re");
  std::string missing;
  for (std::sregex_iterator it(text.begin(), text.end(), library), end; it != end; ++it)
    if (!fs::is_regular_file((*it)[1].str())) missing += (*it)[1].str() + "\n";
  return missing;
}

std::string InstallerTest::leftovers() const {
  std::string found;
  const auto lockFile = [](const fs::path& path) { return path.filename() == kLockFileName; };
  // This iterator throws when the folder is missing, so the prefix's parent must exist by now. The
  // desktop folders below may be missing, and their error code simply ends the walk.
  for (const auto& entry : fs::directory_iterator(prefix_.parent_path()))
    if (entry.path() != prefix_ && !lockFile(entry.path())) found += entry.path().string() + "\n";
  for (const auto& entry : fs::directory_iterator(tmp_)) found += entry.path().string() + "\n";
  // The desktop folders also hold files that are meant to stay, so only names starting with
  // ".qrnse" count there, while anything at all in tmp_ does.
  for (const fs::path& folder : {applications_, mime_, icons_}) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->path().filename().string().starts_with(".qrnse") && !lockFile(it->path()))
        found += it->path().string() + "\n";
  }
  return found;
}

// Needs an existing dos folder, since opening a file for writing does not create its parent. Names
// and contents must match expectBuildersDosFiles, which checks them after a later run.
void InstallerTest::putBuildersDosFiles() const {
  const fs::path dos = prefix_ / "dos";
  std::ofstream(dos / "quarnex.exe", std::ios::binary) << std::string(300000, 'q');
  fs::permissions(dos / "quarnex.exe", fs::perms::owner_exec, fs::perm_options::add);
  std::ofstream(dos / ".settings") << "hidden";
  fs::create_directories(dos / "tools");
  std::ofstream(dos / "tools" / "ombrel.exe") << "flash utility";
}

void InstallerTest::expectBuildersDosFiles() const {
  const fs::path dos = prefix_ / "dos";
  EXPECT_EQ(readText(dos / "quarnex.exe"), std::string(300000, 'q'));
  // Tests the owner's execute bit alone, the one that putBuildersDosFiles added.
  EXPECT_NE(fs::status(dos / "quarnex.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(readText(dos / ".settings"), "hidden");
  EXPECT_EQ(readText(dos / "tools" / "ombrel.exe"), "flash utility");
}

}  // namespace launcher_test
