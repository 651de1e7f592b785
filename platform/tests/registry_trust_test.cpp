// Registry files that another local user could have written are not read: the
// file, its folder and the folders above it, as the reader or as root.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "testing/OtherUser.h"
#include "testing/SharedFolder.h"

namespace {
namespace fs = std::filesystem;
using fixture::asOtherUser;
using fixture::kOtherGroupId;
using fixture::kOtherUserId;

constexpr uid_t kThirdUserId = kOtherUserId + 1;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// HKEY_CURRENT_USER\<path> as the running process sees it: ERROR_SUCCESS or the refusal.
LONG openUserKey(const char16_t* path) {
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  return status;
}

LONG createUserKey(const char16_t* path) {
  HKEY key = nullptr;
  const LONG status =
      RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  return status;
}

// The text of HKEY_CURRENT_USER\<path> (default value), or the refusal.
LONG readDefaultText(const char16_t* path, std::u16string& text) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return status;
  char16_t buffer[256] = {};
  DWORD size = sizeof buffer - sizeof(char16_t);
  DWORD type = 0;
  status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status == ERROR_SUCCESS) text = buffer;
  return status;
}

LONG setDefaultText(const char16_t* path, const std::u16string& text) {
  HKEY key = nullptr;
  LONG status =
      RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return status;
}

// Each test in a folder of its own that other users may enter (the test
// main's folder is the test user's alone): <base>/home/.config/qrnse/registry.
class RegistryTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qrn-trust-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    ASSERT_EQ(::chmod(base_.c_str(), 0755), 0);
    savedUser_ = environment("QRN_REGISTRY_FILE");
    savedSystem_ = environment("QRN_SYSTEM_REGISTRY_FILE");
  }

  void TearDown() override {
    setenv("QRN_REGISTRY_FILE", savedUser_.c_str(), 1);
    setenv("QRN_SYSTEM_REGISTRY_FILE", savedSystem_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  static std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  // A registry of the test user at <base>/<name>/home/.config/qrnse/registry holding
  // HKEY_CURRENT_USER\Software\Trusted, folders 0755, file 0600; the system file beside it.
  struct Layout {
    fs::path top, home, config, folder, file, system;
  };
  Layout makeRegistry(const std::string& name) {
    Layout layout;
    layout.top = base_ / name;
    layout.home = layout.top / "home";
    layout.config = layout.home / ".config";
    layout.folder = layout.config / "qrnse";
    layout.file = layout.folder / "registry";
    layout.system = layout.top / "system-registry";
    fs::create_directories(layout.folder);
    for (const fs::path& folder : {layout.top, layout.home, layout.config, layout.folder})
      ::chmod(folder.c_str(), 0755);
    pointAt(layout);
    EXPECT_EQ(createUserKey(u"Software\\Trusted"), ERROR_SUCCESS) << name;
    RegistrySetChangedFile(RegistryFileChoice::System);
    EXPECT_EQ(createUserKey(u"Software\\FromTheSystem"), ERROR_SUCCESS) << name;
    RegistrySetChangedFile(RegistryFileChoice::User);
    return layout;
  }

  static void pointAt(const Layout& layout) {
    setenv("QRN_REGISTRY_FILE", layout.file.c_str(), 1);
    setenv("QRN_SYSTEM_REGISTRY_FILE", layout.system.c_str(), 1);
  }

  // The registry's answer to a read, and what it told on standard error.
  static std::pair<LONG, std::string> readWithMessage() {
    testing::internal::CaptureStderr();
    const LONG status = openUserKey(u"Software\\Trusted");
    return {status, testing::internal::GetCapturedStderr()};
  }

  fs::path base_;
  std::string savedUser_;
  std::string savedSystem_;
};

TEST_F(RegistryTrustTest, AFileOrFolderThatAnotherUserCanWriteOrOwnsIsNotReadAndTheErrorNamesIt) {
  struct Case {
    const char* label;
    std::function<fs::path(const Layout&)> spoil;  // answers what is at fault
  };
  const auto chmodded = [](fs::path Layout::*member, mode_t mode) {
    return [member, mode](const Layout& layout) {
      ::chmod((layout.*member).c_str(), mode);
      return layout.*member;
    };
  };
  const auto chowned = [](fs::path Layout::*member) {
    return [member](const Layout& layout) {
      EXPECT_EQ(::chown((layout.*member).c_str(), kOtherUserId, kOtherGroupId), 0);
      return layout.*member;
    };
  };
  const Case cases[] = {
      {"file writable by everyone", chmodded(&Layout::file, 0666)},
      {"file writable by its group", chmodded(&Layout::file, 0620)},
      // The test runs as root: root reads no file of another user.
      {"file of another user", chowned(&Layout::file)},
      {"folder writable by everyone", chmodded(&Layout::folder, 0777)},
      {"folder writable by its group", chmodded(&Layout::folder, 0775)},
      {"folder of another user", chowned(&Layout::folder)},
      {"folder two above writable by everyone", chmodded(&Layout::home, 0777)},
      {"folder two above of another user", chowned(&Layout::home)},
      {"system file writable by everyone", chmodded(&Layout::system, 0666)},
      {"system file of another user", chowned(&Layout::system)},
      {"link to a file in a folder everyone can write",
       [](const Layout& layout) {
         const fs::path shared = layout.top / "shared";
         fs::create_directory(shared);
         ::chmod(shared.c_str(), 0777);
         fs::rename(layout.file, shared / "registry");
         fs::create_symlink(shared / "registry", layout.file);
         return shared;
       }},
  };
  int number = 0;
  for (const Case& c : cases) {
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    const fs::path fault = c.spoil(layout);
    const auto [status, message] = readWithMessage();
    EXPECT_EQ(status, ERROR_ACCESS_DENIED) << c.label;
    const fs::path named = fault == layout.system ? layout.system : layout.file;
    EXPECT_NE(message.find(named.string() + " is not read"), std::string::npos) << c.label << ": " << message;
    EXPECT_NE(message.find(fault.string()), std::string::npos) << c.label << ": " << message;
    // Fixed, it is read again.
    ::chmod(fault.c_str(), fs::is_directory(fault) ? 0755 : 0600);
    ::chown(fault.c_str(), 0, 0);
    EXPECT_EQ(openUserKey(u"Software\\Trusted"), ERROR_SUCCESS) << c.label;
  }
}

TEST_F(RegistryTrustTest, OwnFilesInOwnOrStickyFoldersAreRead) {
  const struct {
    const char* label;
    std::function<void(const Layout&)> arrange;
  } cases[] = {
      {"as made", [](const Layout&) {}},
      {"file readable by everyone", [](const Layout& layout) { ::chmod(layout.file.c_str(), 0644); }},
      {"folder sticky and writable by everyone",
       [](const Layout& layout) { ::chmod(layout.folder.c_str(), 01777); }},
      {"file a link to a file of its own folder",
       [](const Layout& layout) {
         fs::rename(layout.file, layout.folder / "target");
         fs::create_symlink("target", layout.file);
       }},
  };
  int number = 0;
  for (const auto& c : cases) {
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    c.arrange(layout);
    const auto [status, message] = readWithMessage();
    EXPECT_EQ(status, ERROR_SUCCESS) << c.label;
    EXPECT_EQ(message, "") << c.label;
  }
}

TEST_F(RegistryTrustTest, ALibraryPlantedByAnotherUserInAFileHeMayWriteIsNeverLoaded) {
  const char16_t* const server = u"CLSID\\{6B29FC40-CA47-1067-B31D-00DD010662DA}\\InprocServer32";
  // What the other user writes: a whole registry file, end line and all.
  const Layout planted = makeRegistry("planted");
  ASSERT_EQ(setDefaultText(server, u"/tmp/theirs.so"), ERROR_SUCCESS);
  const std::string plantedText = readFile(planted.file);

  const Layout mine = makeRegistry("mine");
  ASSERT_EQ(setDefaultText(server, u"/opt/qrnse/lib/libQrnSEServer.so"), ERROR_SUCCESS);
  ::chmod(mine.file.c_str(), 0666);
  ASSERT_EQ(asOtherUser([&] {
              std::ofstream out(mine.file, std::ios::binary | std::ios::trunc);
              out << plantedText;
              return out.flush() ? 0 : 1;
            }),
            0);
  ASSERT_EQ(readFile(mine.file), plantedText);

  testing::internal::CaptureStderr();
  std::u16string library;
  EXPECT_EQ(readDefaultText(server, library), ERROR_ACCESS_DENIED);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(library, u"");
  EXPECT_NE(message.find(mine.file.string() + " is not read"), std::string::npos) << message;
}

TEST_F(RegistryTrustTest, RootReadsNoRegistryThatAnotherUserMadeForHimself) {
  // Root run with another user's home, as `sudo` may leave it.
  const Layout theirs = makeRegistry("theirs");
  for (const fs::path& path : {theirs.home, theirs.config, theirs.folder})
    ASSERT_EQ(::chown(path.c_str(), kOtherUserId, kOtherGroupId), 0);
  // What he makes himself, lock and all.
  fs::remove(theirs.file);
  fs::remove(theirs.file.string() + ".lock");
  ASSERT_EQ(asOtherUser([] { return createUserKey(u"Software\\Trusted") == ERROR_SUCCESS ? 0 : 1; }), 0);
  struct stat info {};
  ASSERT_EQ(::stat(theirs.file.c_str(), &info), 0);
  ASSERT_EQ(info.st_uid, kOtherUserId);

  const auto [status, message] = readWithMessage();
  EXPECT_EQ(status, ERROR_ACCESS_DENIED);
  EXPECT_NE(message.find(theirs.file.string() + " is not read"), std::string::npos) << message;
}

TEST_F(RegistryTrustTest, AUserReadsHisOwnFilesAndRootsButNotAThirdUsers) {
  const struct {
    const char* label;
    uid_t owner;
    LONG expected;
  } cases[] = {
      {"his own", kOtherUserId, ERROR_SUCCESS},
      {"root's", 0, ERROR_SUCCESS},
      {"a third user's", kThirdUserId, ERROR_ACCESS_DENIED},
  };
  int number = 0;
  for (const auto& c : cases) {
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    for (const fs::path& path : {layout.home, layout.config, layout.folder})
      ASSERT_EQ(::chown(path.c_str(), kOtherUserId, kOtherGroupId), 0);
    ::chmod(layout.file.c_str(), 0644);
    ::chmod(layout.system.c_str(), 0644);
    ASSERT_EQ(::chown(layout.file.c_str(), c.owner, c.owner), 0);
    const int answer = asOtherUser([] { return static_cast<int>(openUserKey(u"Software\\Trusted")); });
    EXPECT_EQ(answer, c.expected) << c.label;
  }
}

// A read under the lock takes the lock's verdict only for the file it judged:
// a file another user makes or puts there meanwhile is judged again.
TEST_F(RegistryTrustTest, AFileAnotherUserPutsThereAfterTheLockIsNotRead) {
  for (const bool earlierFile : {false, true}) {
    SCOPED_TRACE(earlierFile);
    const fixture::SharedFolder shared;
    const fs::path path = shared.path() / "registry";
    if (earlierFile) {
      std::ofstream(path) << "";
      ::chmod(path.c_str(), 0600);
    }
    RegistryFile file(0600);
    file.SetPath(path.string());
    ASSERT_EQ(file.Lock(false, false), ERROR_SUCCESS);
    if (earlierFile) fs::remove(path);
    ASSERT_TRUE(fixture::fileAsOtherUser(path, ""));
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.Load(), ERROR_ACCESS_DENIED);
    testing::internal::GetCapturedStderr();
    file.Unlock();
  }
}

}  // namespace
