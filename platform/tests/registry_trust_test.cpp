// Registry files that another local user could have written are not read: the
// file, its folder and the folders above it, as the reader or as root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryTrust.h"
#include "platform/tests/LocalAccounts.h"
#include "testing/OtherUser.h"
#include "testing/ScopedVariable.h"
#include "testing/SharedFolder.h"

namespace {
namespace fs = std::filesystem;
using fixture::asOtherUser;
using fixture::kOtherGroupId;
using fixture::kOtherUserId;

// A second foreign id, one above kOtherUserId, so a file can belong to someone who is neither the
// user reading it nor root. It is used only as an owner number for chown; no account has to exist
// for it.
constexpr uid_t kThirdUserId = kOtherUserId + 1;

// Reads the bytes unchanged in binary mode. A file that can't be opened gives an empty string
// rather than an error, so callers that depend on the content have to compare it or use it in a
// way that shows it is there.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// HKEY_CURRENT_USER\<path> as the running process sees it: ERROR_SUCCESS or the refusal.
LONG openUserKey(const char16_t* path) {
  // Only the status matters to callers, so a key that did open is closed at once and no handle is
  // left between reads.
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  return status;
}

// Unlike openUserKey this changes the registry, so the tests use it both to give a file its first
// content and to check that a change is refused.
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
  // One unit of the zeroed buffer is held back from the query: 256 units are 512 bytes and 510 are
  // offered. The last unit stays zero, so assigning the buffer to text ends there even if the
  // value was stored without a terminator.
  DWORD size = sizeof buffer - sizeof(char16_t);
  DWORD type = 0;
  status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // The caller's text is set only on success; after a refusal it keeps what it held before, which
  // the planted library test relies on.
  if (status == ERROR_SUCCESS) text = buffer;
  return status;
}

LONG setDefaultText(const char16_t* path, const std::u16string& text) {
  HKEY key = nullptr;
  LONG status =
      RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  // The size is in bytes and includes the terminating zero: "/tmp/theirs.so" has 14 units, so (14
  // + 1) * 2 = 30 bytes are passed.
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
    // mkdtemp writes the final name over the X characters in place, so the pattern has to be a
    // string of its own that can be modified, and it is copied to base_ only afterwards.
    std::string pattern = (fs::temp_directory_path() / "qrn-trust-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    ASSERT_EQ(::chmod(base_.c_str(), 0755), 0);
  }

  void TearDown() override {
    // The overload that takes an error code does not throw on a file system error, so a folder
    // that is partly gone or can't be removed does not turn the clean-up into a test failure.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  // A registry of the test user at <base>/<name>/home/.config/qrnse/registry holding
  // HKEY_CURRENT_USER\Software\Trusted, folders 0755, file 0600; the system file beside it
  // holding HKEY_CURRENT_USER\Software\FromTheSystem.
  struct Layout {
    fs::path top, home, config, folder, file, system;
  };
  // Leaves the process pointed at the new registry, so later key calls go to the registry made
  // last. A test that builds two has to finish writing the first before it makes the second.
  Layout makeRegistry(const std::string& name) {
    Layout layout;
    layout.top = base_ / name;
    layout.home = layout.top / "home";
    layout.config = layout.home / ".config";
    layout.folder = layout.config / "qrnse";
    layout.file = layout.folder / "registry";
    layout.system = layout.top / "system-registry";
    fs::create_directories(layout.folder);
    // The folders were created with the process's umask applied; setting the mode afterwards gives
    // exactly 0755 whatever the umask is, so that each test changes only the one thing it is
    // about.
    for (const fs::path& folder : {layout.top, layout.home, layout.config, layout.folder})
      ::chmod(folder.c_str(), 0755);
    pointAt(layout.file, layout.system);
    EXPECT_EQ(createUserKey(u"Software\\Trusted"), ERROR_SUCCESS) << name;
    // Changes go to the system file from here until the choice is set back to User below. Without
    // that second call the later createUserKey and setDefaultText calls of a test would still
    // change the system file.
    RegistrySetChangedFile(RegistryFileChoice::System);
    EXPECT_EQ(createUserKey(u"Software\\FromTheSystem"), ERROR_SUCCESS) << name;
    RegistrySetChangedFile(RegistryFileChoice::User);
    return layout;
  }

  // The registry files of this process until the test ends or points elsewhere.
  void pointAt(const fs::path& file, const fs::path& system) {
    // emplace destroys the variable held before and then sets the new one, so repeated calls in a
    // loop do not pile up. The last pair goes with the fixture object, after TearDown.
    userFile_.emplace("QRN_REGISTRY_FILE", file.string());
    systemFile_.emplace("QRN_SYSTEM_REGISTRY_FILE", system.string());
  }

  // The registry's answer to a read, and what it told on standard error.
  static std::pair<LONG, std::string> readWithMessage(const char16_t* key = u"Software\\Trusted") {
    // The status has to be stored before the captured text is fetched, since the read is what
    // writes it. googletest allows one capture of standard error at a time, so callers must not
    // have one open already.
    testing::internal::CaptureStderr();
    const LONG status = openUserKey(key);
    return {status, testing::internal::GetCapturedStderr()};
  }

  fs::path base_;
  std::optional<fixture::ScopedVariable> userFile_;
  std::optional<fixture::ScopedVariable> systemFile_;
};

// Each case builds a fresh registry, spoils one path in it and expects four things: the read is
// refused, the message names both the file and the path at fault, the stored refusal matches the
// message, and undoing the fault makes the same read succeed.
TEST_F(RegistryTrustTest, AFileOrFolderThatAnotherUserCanWriteOrOwnsIsNotReadAndTheErrorSaysWhatToDo) {
  // A group with a member besides the owner (root).
  LocalAccounts accounts;
  ASSERT_TRUE(accounts.addGroup("shared"));
  // The second account makes the group count as shared: -N gives it no group of its own and -G
  // lists it as a member of "shared". With no member but the owner, group write would not be a
  // fault.
  ASSERT_TRUE(accounts.addUser("mate", {"-N", "-G", LocalAccounts::nameOf("shared")}));
  const gid_t shared = LocalAccounts::groupId("shared");
  struct Case {
    const char* label;
    std::function<fs::path(const Layout&)> spoil;  // answers what is at fault
    const char* remedy;                            // the start of the line that says what to do
  };
  // Answers a step that sets group and mode on the chosen path and returns that path as the fault.
  // The default group of -1 tells chown to leave the group alone, as it does for the owner, so
  // those cases differ from the layout by mode only.
  const auto chmodded = [](fs::path Layout::*member, mode_t mode, gid_t group = -1) {
    return [member, mode, group](const Layout& layout) {
      EXPECT_EQ(::chown((layout.*member).c_str(), -1, group), 0);
      ::chmod((layout.*member).c_str(), mode);
      return layout.*member;
    };
  };
  // Changes the owner and group but leaves the mode as made, 0755 or 0600. The refusal then comes
  // from the ownership alone, and the remedy is to move the path away, not to change its mode.
  const auto chowned = [](fs::path Layout::*member) {
    return [member](const Layout& layout) {
      EXPECT_EQ(::chown((layout.*member).c_str(), kOtherUserId, kOtherGroupId), 0);
      return layout.*member;
    };
  };
  const char* const chmodGoW = "To fix it: chmod go-w ";
  const char* const moveAway = "To fix it: move ";
  const Case cases[] = {
      {"file writable by everyone", chmodded(&Layout::file, 0666), chmodGoW},
      {"file writable by a group with another member", chmodded(&Layout::file, 0620, shared), chmodGoW},
      // The test runs as root: root reads no file of another user.
      {"file of another user", chowned(&Layout::file), moveAway},
      {"folder writable by everyone", chmodded(&Layout::folder, 0777), chmodGoW},
      {"folder writable by a group with another member", chmodded(&Layout::folder, 0775, shared), chmodGoW},
      {"folder of another user", chowned(&Layout::folder), moveAway},
      {"folder two above writable by everyone", chmodded(&Layout::home, 0777), chmodGoW},
      {"folder two above of another user", chowned(&Layout::home), moveAway},
      {"system file writable by everyone", chmodded(&Layout::system, 0666), chmodGoW},
      {"system file of another user", chowned(&Layout::system), moveAway},
      {"link to a file in a folder everyone can write",
       [](const Layout& layout) {
         // The file itself keeps its owner and mode, and so does the folder that holds the link.
         // Only the folder where the link ends can be written by everyone, so the check has to
         // cover the way to the target and report that folder.
         const fs::path everyones = layout.top / "shared";
         fs::create_directory(everyones);
         ::chmod(everyones.c_str(), 0777);
         fs::rename(layout.file, everyones / "registry");
         fs::create_symlink(everyones / "registry", layout.file);
         return everyones;
       },
       chmodGoW},
  };
  int number = 0;
  for (const Case& c : cases) {
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    const fs::path fault = c.spoil(layout);
    const auto [status, message] = readWithMessage();
    EXPECT_EQ(status, ERROR_ACCESS_DENIED) << c.label;
    // The message opens with the registry file that was given up, which is not always the path at
    // fault. For a folder or a link target it is still the user's file; only the system file cases
    // name the system file.
    const fs::path named = fault == layout.system ? layout.system : layout.file;
    EXPECT_NE(message.find(named.string() + " is not read"), std::string::npos) << c.label << ": " << message;
    EXPECT_NE(message.find(fault.string()), std::string::npos) << c.label << ": " << message;
    // What the boxes show: the same, and on a line of its own what to do, naming what is at fault.
    const std::string refusal = takeRegistryRefusal();
    // The stored refusal has no line end of its own, while the printed one does, so exactly one is
    // added before comparing.
    EXPECT_EQ(refusal + "\n", message) << c.label;
    // Takes what follows the first line, for example "To fix it: chmod go-w " and the path.
    // Without a second line, find gives npos, npos + 1 wraps to 0 and the whole refusal is
    // compared, which then fails unless it starts with the remedy.
    const std::string remedy = refusal.substr(refusal.find('\n') + 1);
    EXPECT_TRUE(remedy.starts_with(c.remedy + fault.string())) << c.label << ": " << remedy;
    // Fixed, it is read again.
    ::chmod(fault.c_str(), fs::is_directory(fault) ? 0755 : 0600);
    ::chown(fault.c_str(), 0, 0);
    // The same process reads again with nothing reset in between, so an earlier refusal must not
    // be remembered once the path has been put right.
    EXPECT_EQ(openUserKey(u"Software\\Trusted"), ERROR_SUCCESS) << c.label;
  }
}

// The counterpart to the refusals: harmless arrangements have to be read without a word on
// standard error. In the sticky case others may add names to the folder, but can't rename or
// delete the file, as they own neither it nor the folder.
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
         // The target is relative, so it is resolved from the folder that holds the link, and the
         // file reached is the one just renamed there.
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
  // The planted registry is the current one here, so this writes the other library's path into it;
  // making "mine" below points the process elsewhere.
  ASSERT_EQ(setDefaultText(server, u"/tmp/theirs.so"), ERROR_SUCCESS);
  const std::string plantedText = readFile(planted.file);

  const Layout mine = makeRegistry("mine");
  ASSERT_EQ(setDefaultText(server, u"/opt/qrnse/lib/libQrnSEServer.so"), ERROR_SUCCESS);
  ::chmod(mine.file.c_str(), 0666);
  // Opening with trunc replaces the content but keeps the same file, with its owner and mode.
  // Afterwards the file still belongs to the reader, and the write bits for everyone are the only
  // sign that its content may be someone else's.
  ASSERT_EQ(asOtherUser([&] {
              std::ofstream out(mine.file, std::ios::binary | std::ios::trunc);
              out << plantedText;
              return out.flush() ? 0 : 1;
            }),
            0);
  // Shows that the content really was replaced. If the write had failed, the refusal below would
  // say nothing about planted content.
  ASSERT_EQ(readFile(mine.file), plantedText);

  testing::internal::CaptureStderr();
  std::u16string library;
  EXPECT_EQ(readDefaultText(server, library), ERROR_ACCESS_DENIED);
  const std::string message = testing::internal::GetCapturedStderr();
  // Checks that no part of the path came through beside the error, since a caller that ignored the
  // status could otherwise load it.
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
  // Root made both files while building the layout. They are removed so that the other user
  // creates his own; the registry left in place would be root's with mode 0600, and he could not
  // write it.
  fs::remove(theirs.file.string() + ".lock");
  ASSERT_EQ(asOtherUser([] { return createUserKey(u"Software\\Trusted") == ERROR_SUCCESS ? 0 : 1; }), 0);
  struct stat info {};
  ASSERT_EQ(::stat(theirs.file.c_str(), &info), 0);
  // Confirms that the file came from the other user, so that the refusal below is about his
  // ownership and not about a file root made.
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
    // Each round hands the folders below top to the other user, so only the owner of the registry
    // file differs between the cases; the system file stays root's.
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    for (const fs::path& path : {layout.home, layout.config, layout.folder})
      ASSERT_EQ(::chown(path.c_str(), kOtherUserId, kOtherGroupId), 0);
    ::chmod(layout.file.c_str(), 0644);
    ::chmod(layout.system.c_str(), 0644);
    // With mode 0644 set above, plain file permissions let the reader open the file in all three
    // cases. The refusal of the third user's file must therefore come from the ownership check.
    ASSERT_EQ(::chown(layout.file.c_str(), c.owner, c.owner), 0);
    const int answer = asOtherUser([] { return static_cast<int>(openUserKey(u"Software\\Trusted")); });
    EXPECT_EQ(answer, c.expected) << c.label;
  }
}

// A read under the lock takes the lock's verdict only for the file it judged:
// a file another user makes or puts there meanwhile is judged again.
TEST_F(RegistryTrustTest, AFileAnotherUserPutsThereAfterTheLockIsNotRead) {
  // The first round has no file when the lock is taken, the second has one of the reader's own.
  // Both end with another user's file at that name, so neither an absent file nor an accepted one
  // may settle the matter for Load.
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
    // The lock stays held while the name is freed and filled again, so the file Load opens is a
    // different one from the file Lock saw.
    if (earlierFile) fs::remove(path);
    ASSERT_TRUE(fixture::fileAsOtherUser(path, ""));
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.Load(), ERROR_ACCESS_DENIED);
    testing::internal::GetCapturedStderr();
    file.Unlock();
  }
}

// What a desktop gives each account: a group of its own, and with it group
// write on the folders it makes. Read as that user, as he would run it.
TEST_F(RegistryTrustTest, GroupWriteIsHarmlessOnlyWhenTheGroupHoldsNoOneButTheOwner) {
  LocalAccounts accounts;
  ASSERT_TRUE(accounts.addGroup("listed"));  // lists the owner alone
  ASSERT_TRUE(accounts.addGroup("shared"));  // lists the owner and another
  ASSERT_TRUE(accounts.addGroup("housed"));  // another's primary group
  // The option -U gives the account a private group of the same name, which is why
  // groupId("owner") finds it below; -G also makes it a member of the two listed groups.
  ASSERT_TRUE(accounts.addUser(
      "owner", {"-U", "-G", LocalAccounts::nameOf("listed") + "," + LocalAccounts::nameOf("shared")}));
  ASSERT_TRUE(accounts.addUser("mate", {"-N", "-G", LocalAccounts::nameOf("shared")}));
  // Belonging by primary group is recorded in the account's own entry, not in the group's member
  // list. The list of "housed" can therefore be empty while someone else belongs to it, so reading
  // the member list alone would not be enough.
  ASSERT_TRUE(accounts.addUser("lodger", {"-N", "-g", LocalAccounts::nameOf("housed")}));
  const uid_t owner = LocalAccounts::userId("owner");
  const gid_t ownGroup = LocalAccounts::groupId("owner");
  // Each case changes one path's mode and group and leaves the owner. Mode 0775 is accepted with
  // the private group but refused with "shared", where "mate" could write; 0777 is refused even
  // with the private group, because the bit for others is judged separately. An unknown group
  // counts as a fault.
  const struct {
    const char* label;
    fs::path Layout::*member;
    mode_t mode;
    gid_t group;
    LONG expected;
  } cases[] = {
      {"folder, the owner's private group", &Layout::config, 0775, ownGroup, ERROR_SUCCESS},
      {"file, the owner's private group", &Layout::file, 0660, ownGroup, ERROR_SUCCESS},
      {"folder, a group listing the owner alone", &Layout::config, 0775, LocalAccounts::groupId("listed"),
       ERROR_SUCCESS},
      {"folder, a group listing another member", &Layout::config, 0775, LocalAccounts::groupId("shared"),
       ERROR_ACCESS_DENIED},
      {"file, a group listing another member", &Layout::file, 0660, LocalAccounts::groupId("shared"),
       ERROR_ACCESS_DENIED},
      {"folder, another account's primary group", &Layout::config, 0775, LocalAccounts::groupId("housed"),
       ERROR_ACCESS_DENIED},
      {"folder, a group no database knows", &Layout::config, 0775, kOtherGroupId, ERROR_ACCESS_DENIED},
      {"folder, the owner's private group, others write too", &Layout::config, 0777, ownGroup,
       ERROR_ACCESS_DENIED},
  };
  int number = 0;
  for (const auto& c : cases) {
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    for (const fs::path& path : {layout.home, layout.config, layout.folder, layout.file})
      ASSERT_EQ(::chown(path.c_str(), owner, ownGroup), 0);
    // Everything below top already belongs to the owner and his private group, so the path picked
    // here is the only one that departs from that.
    const fs::path spoilt = layout.*c.member;
    ASSERT_EQ(::chown(spoilt.c_str(), owner, c.group), 0);
    ASSERT_EQ(::chmod(spoilt.c_str(), c.mode), 0);
    // googletest captures by redirecting the descriptor itself, so text written by a child process
    // is collected as well as text from this one.
    testing::internal::CaptureStderr();
    const int answer =
        asOtherUser([] { return static_cast<int>(openUserKey(u"Software\\Trusted")); }, owner, ownGroup);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.expected) << c.label << ": " << message;
    if (c.expected != ERROR_SUCCESS) {
      EXPECT_NE(message.find(spoilt.string() + " can be written by"), std::string::npos)
          << c.label << ": " << message;
    }
  }
}

// An unsafe place for a user file that is not there is no reason to refuse
// what is installed for everyone; a file that is there is still refused, and
// no change is made, nor a folder for it, where another user could write.
TEST_F(RegistryTrustTest, AUserFileThatIsNotThereLeavesTheSystemFileToBeReadOnItsOwn) {
  // The two expected results tell the files apart: systemRead is for a key that is only in the
  // system file, userRead for one that was only in the user file. With the user file gone, the
  // second is simply not found instead of denied.
  const struct {
    const char* label;
    std::function<void(const Layout&)> arrange;
    LONG systemRead;
    LONG userRead;
  } cases[] = {
      {"no file in a folder everyone writes",
       [](const Layout& layout) {
         fs::remove(layout.file);
         ::chmod(layout.folder.c_str(), 0777);
       },
       ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
      {"no folder in a folder of another user",
       [](const Layout& layout) {
         fs::remove_all(layout.folder);
         // The folder is already gone, so the nearest one left on the way belongs to someone else.
         // Creating the missing folder there would be a change in a place he controls.
         ASSERT_EQ(::chown(layout.config.c_str(), kOtherUserId, kOtherGroupId), 0);
       },
       ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
      {"a file in a folder everyone writes",
       [](const Layout& layout) { ::chmod(layout.folder.c_str(), 0777); }, ERROR_ACCESS_DENIED,
       ERROR_ACCESS_DENIED},
  };
  int number = 0;
  for (const auto& c : cases) {
    const Layout layout = makeRegistry("case-" + std::to_string(++number));
    c.arrange(layout);
    // Both answers are taken after the case is arranged and before the first registry call. They
    // are compared at the end to show that the refused createUserKey left neither a file nor a
    // folder behind.
    const bool fileThere = fs::exists(layout.file);
    const bool folderThere = fs::exists(layout.folder);
    testing::internal::CaptureStderr();
    EXPECT_EQ(openUserKey(u"Software\\FromTheSystem"), c.systemRead) << c.label;
    EXPECT_EQ(openUserKey(u"Software\\Trusted"), c.userRead) << c.label;
    EXPECT_EQ(createUserKey(u"Software\\New"), ERROR_ACCESS_DENIED) << c.label;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(layout.file.string() + " is not read"), std::string::npos)
        << c.label << ": " << message;
    EXPECT_EQ(fs::exists(layout.file), fileThere) << c.label;
    EXPECT_EQ(fs::exists(layout.folder), folderThere) << c.label;
  }
}

// Runs `step` again and again as the other user, from before the constructor
// returns until the object goes.
class OtherUserLoop {
 public:
  // Two pipes join parent and child: the child sends one byte on the first after its first step,
  // and the parent ends the loop by closing its end of the second. If a pipe or the fork fails,
  // started() stays false, so callers must check it before relying on the loop.
  template <class Step>
  explicit OtherUserLoop(Step step) {
    int ready[2] = {-1, -1};
    int stop[2] = {-1, -1};
    if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
    pid_ = ::fork();
    // The child has to give up its copy of the stop pipe's write end. While it held one, closing
    // the parent's end would not bring end of file and the loop would not stop.
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(stop[1]);
      // _exit leaves without running destructors or exit handlers. The child holds a copy of the
      // whole test, and an ordinary return from here would carry on with that test and remove the
      // folders the parent still uses.
      _exit(asOtherUser([&] {
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        step();
        if (::write(ready[1], "r", 1) != 1) return 1;
        // The stop pipe was made non-blocking, so while it is open and empty read gives -1 with
        // EAGAIN and another step runs. Once the parent closes its end, read gives 0 and the loop
        // finishes.
        char byte = 0;
        while (::read(stop[0], &byte, 1) < 0 && errno == EAGAIN) step();
        return 0;
      }));
    }
    ::close(ready[1]);
    ::close(stop[0]);
    stop_ = stop[1];
    char byte = 0;
    // Waits until the child has taken its first step. The parent's write end was closed above, so
    // a child that ends early gives 0 here instead of leaving the parent waiting; after a failed
    // fork the read is skipped.
    started_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~OtherUserLoop() {
    // The order matters: closing the pipe is what tells the child to stop, so waiting first would
    // not return. After the wait the child is gone, and folders declared before the loop can be
    // removed.
    if (stop_ >= 0) ::close(stop_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  // A copy would close the same descriptor and wait for the same child a second time.
  OtherUserLoop(const OtherUserLoop&) = delete;
  OtherUserLoop& operator=(const OtherUserLoop&) = delete;

  bool started() const { return started_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool started_ = false;
};

// Reads made while another user races the reader: none may see his key.
constexpr int kRaceReads = 2000;
// No test puts this key in a registry the reader is meant to use, so a successful open of it can
// only mean that planted content was read.
const char16_t* const kPlantedKey = u"Software\\Planted";

class RegistryRaceTest : public RegistryTrustTest {
 protected:
  // A whole registry file that holds kPlantedKey.
  std::string plantedText() {
    const fs::path file = base_ / "planted";
    // The process stays pointed at the planted file afterwards, so a test must call pointAt for
    // its own registry before it counts reads; otherwise each of them would find the key.
    pointAt(file, base_ / "planted-system");
    EXPECT_EQ(createUserKey(kPlantedKey), ERROR_SUCCESS);
    return readFile(file);
  }

  // The reads of kRaceReads that saw the planted key (all refused or not there when none did).
  static int readsOfThePlantedKey() {
    // One capture spans the whole run, so the refusals of up to 2000 reads do not flood the test's
    // output. The text is dropped, because which error each read gets depends on the moment it
    // meets the other user.
    testing::internal::CaptureStderr();
    int seen = 0;
    for (int read = 0; read < kRaceReads; ++read)
      if (openUserKey(kPlantedKey) == ERROR_SUCCESS) ++seen;
    testing::internal::GetCapturedStderr();
    return seen;
  }
};

TEST_F(RegistryRaceTest, AFileOrLinkFlickeredAtTheNameOfAFileNotThereYetIsNeverRead) {
  const std::string planted = plantedText();
  enum class Plant { HisFile, LinkToHisFile, LinkToAFileOfTheReaders };
  const struct {
    const char* label;
    Plant plant;
  } cases[] = {
      {"his file", Plant::HisFile},
      {"his link to his file", Plant::LinkToHisFile},
      {"his link to another file of the reader's", Plant::LinkToAFileOfTheReaders},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fixture::SharedFolder shared;  // sticky: his names stay his
    const fs::path his = shared.path() / "his";
    // A file that belongs to the reader, in his private folder and with mode 0600, gives no reason
    // for refusal itself. In that case only the link, which the other user made, can be the
    // reason.
    const fs::path readers = shared.privateFolder() / "other-registry";
    const fs::path registry = shared.path() / "registry";
    ASSERT_TRUE(fixture::fileAsOtherUser(his, planted));
    std::ofstream(readers, std::ios::binary) << planted;
    ASSERT_EQ(::chmod(readers.c_str(), 0600), 0);
    pointAt(registry, base_ / "system");
    // Each step plants the name and takes it away again at once, so a read may meet it between any
    // two of its own checks. link gives the registry name to his file directly, the other two
    // plant a symbolic link; unlink runs only if the planting succeeded.
    const OtherUserLoop attacker([&] {
      const int planting = c.plant == Plant::HisFile         ? ::link(his.c_str(), registry.c_str())
                           : c.plant == Plant::LinkToHisFile ? ::symlink(his.c_str(), registry.c_str())
                                                             : ::symlink(readers.c_str(), registry.c_str());
      if (planting == 0) ::unlink(registry.c_str());
    });
    ASSERT_TRUE(attacker.started());
    EXPECT_EQ(readsOfThePlantedKey(), 0);
  }
}

TEST_F(RegistryRaceTest, ALinkSwappedInAFolderEveryoneWritesOnTheWayIsNeverFollowedToAnotherUsersFile) {
  const std::string planted = plantedText();
  const fixture::SharedFolder drop(0777);  // not sticky: anyone replaces any name
  const fs::path mine = base_ / "mine";
  fs::create_directories(mine / "real");
  pointAt(mine / "real" / "registry", base_ / "system");
  // Gives the real folder a proper registry without the planted key. Whenever the link points
  // there the search finds nothing, so only a read that went to his folder can be counted.
  ASSERT_EQ(createUserKey(u"Software\\Trusted"), ERROR_SUCCESS);
  const fs::path hisFolder = drop.path() / "his";
  ASSERT_EQ(asOtherUser([&] { return ::mkdir(hisFolder.c_str(), 0755); }), 0);
  ASSERT_TRUE(fixture::fileAsOtherUser(hisFolder / "registry", planted));
  // mine/reg -> drop/cfg -> mine/real: the reader's links, the second where anyone may swap it.
  const fs::path swapped = drop.path() / "cfg";
  fs::create_directory_symlink(mine / "real", swapped);
  fs::create_directory_symlink(swapped, mine / "reg");
  pointAt(mine / "reg" / "registry", base_ / "system");
  const OtherUserLoop attacker([&] {
    for (const fs::path& target : {hisFolder, mine / "real"}) {
      // The new link is made under another name and renamed over the old one. rename replaces it
      // in one step, so the name is never missing and a read finds either his folder or the real
      // one behind it.
      const fs::path staged = drop.path() / "staged";
      if (::symlink(target.c_str(), staged.c_str()) == 0) ::rename(staged.c_str(), swapped.c_str());
    }
  });
  ASSERT_TRUE(attacker.started());
  EXPECT_EQ(readsOfThePlantedKey(), 0);
}

TEST_F(RegistryTrustTest, ALockThatAnotherUserPutBesideTheFileIsNeverUsed) {
  const struct {
    const char* label;
    bool asLink;
  } cases[] = {{"a link to where he wants a file of the reader's", true}, {"a file of his", false}};
  for (const auto& c : cases) {
    const fixture::SharedFolder shared;
    const fs::path registry = shared.path() / "registry";
    const fs::path lock = shared.path() / "registry.lock";
    // The link's target does not exist yet and lies where only the reader can write. Opening the
    // lock through the link with permission to create would make this file on the other user's
    // behalf.
    const fs::path target = shared.privateFolder() / "made-through-his-link";
    ASSERT_TRUE(c.asLink ? fixture::symlinkAsOtherUser(target, lock) : fixture::fileAsOtherUser(lock, ""));
    pointAt(registry, base_ / "system");
    testing::internal::CaptureStderr();
    EXPECT_EQ(openUserKey(u"Software\\Trusted"), ERROR_ACCESS_DENIED) << c.label;
    EXPECT_EQ(createUserKey(u"Software\\Trusted"), ERROR_ACCESS_DENIED) << c.label;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(registry.string() + " is not read: " + lock.string()), std::string::npos)
        << c.label << ": " << message;
    // The wording depends on what lies at the lock's name: "move the link", the path and "away"
    // for a link, and the same without "the link" for a file. The leading line break checks that
    // the remedy starts a line of its own.
    const std::string remedy =
        std::string("\nTo fix it: move ") + (c.asLink ? "the link " : "") + lock.string() + " away";
    const std::string refusal = takeRegistryRefusal();
    EXPECT_NE(refusal.find(remedy), std::string::npos) << c.label << ": " << refusal;
    EXPECT_FALSE(fs::exists(target)) << c.label;
    // Both calls were refused at the lock, so the attempt to create a key must not have left a
    // registry file behind either.
    EXPECT_FALSE(fs::exists(registry)) << c.label;
  }
}

}  // namespace
