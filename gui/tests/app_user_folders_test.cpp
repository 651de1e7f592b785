// Root started from another user's session keeps that user's environment
// (sudo -E, or a sudo that keeps HOME): the program's own files then go to
// root's home from the password database, never into the other user's,
// where root's files would lock him out of his own program.

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "GuiFixture.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/Profile.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "testing/ChildProcess.h"
#include "testing/OtherUser.h"
#include "testing/ScopedVariable.h"

namespace gui_test {
namespace {

namespace fs = std::filesystem;
using qrn::gui::loadString;
using qrn::gui::Profile;
using qrn::gui::SingleInstance;

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

fs::path madeFor(const fs::path& folder, uid_t owner) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0) << folder;
  return folder;
}

using UserFoldersTest = GuiFixture;

TEST_F(UserFoldersTest, AsRootWithAnotherUsersHomeTheFilesGoToRootsOwnHome) {
  ASSERT_EQ(::geteuid(), 0u) << "the test acts as root, as CI runs the tests";
  const passwd* root = ::getpwuid(0);
  ASSERT_NE(root, nullptr);
  const fs::path rootHome = root->pw_dir;
  // The other user's session: his home, and his runtime folder.
  const fs::path userHome = madeFor(folder() / "home" / "user", fixture::kOtherUserId);
  const fs::path userRuntime = madeFor(folder() / "run" / "user", fixture::kOtherUserId);
  // Stands in for root's home in the child, so that no test writes the real one.
  const fs::path standIn = madeFor(folder() / "root-home", 0);
  const fs::path profileFile = rootHome / ".config" / loadString(qrn::gui::IDS_REGISTRY_KEY).toStdString() /
                               (loadString(qrn::gui::IDS_APP_NAME).toStdString() + ".conf");
  const fs::path runtimeFolder = rootHome / ".cache" / "qrnse-runtime";

  const int outcome = fixture::inChildProcess([&] {
    // Root's home is the stand-in in a mount namespace of the child's own.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(standIn.c_str(), rootHome.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return 10;
    ::setenv("HOME", userHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (userHome / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (userHome / ".cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", userRuntime.c_str(), 1);
    Profile profile;
    profile.writeRecentFiles({QStringLiteral("/w/a.qrw")});
    if (profile.sync()) return 11;
    if (profile.fileName().toStdString() != profileFile.string()) return 12;
    SingleInstance guard;
    if (guard.start({}) != SingleInstance::Start::First) return 13;
    if (fs::path(guard.lockPath().toStdString()).parent_path() != runtimeFolder) return 14;
    return fs::exists(guard.lockPath().toStdString()) ? 0 : 15;
  });
  EXPECT_EQ(outcome, 0) << "10: no mount namespace; 12: the profile elsewhere; 14: the guard elsewhere";

  for (const fs::path& home : {userHome, userRuntime})
    for (const auto& entry : fs::recursive_directory_iterator(home))
      ADD_FAILURE() << "written into the other user's folder: " << entry.path();
  const fs::path inStandIn = standIn / fs::relative(profileFile, rootHome);
  EXPECT_EQ(modeOf(inStandIn), 0600u) << inStandIn;
  EXPECT_EQ(modeOf(inStandIn.parent_path()), 0700u);
  EXPECT_EQ(modeOf(standIn / ".config"), 0700u);
  EXPECT_EQ(modeOf(standIn / ".cache"), 0700u);
  EXPECT_EQ(modeOf(standIn / ".cache" / "qrnse-runtime"), 0700u);
}

// Without a runtime folder of the session's, the guard's folder and any
// folder missing above it are made 0700, whatever the umask.
TEST_F(UserFoldersTest, TheFallbackRuntimeFolderAndTheFoldersItMakesAreTheOwnersAlone) {
  const fs::path cache = folder() / "new" / "cache";
  const fixture::ScopedVariable cacheHome("XDG_CACHE_HOME", cache.string());
  const fixture::ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  const mode_t umaskBefore = ::umask(0002);
  {
    SingleInstance guard;
    EXPECT_EQ(guard.start({}), SingleInstance::Start::First);
    EXPECT_EQ(fs::path(guard.lockPath().toStdString()).parent_path(), cache / "qrnse-runtime");
  }
  ::umask(umaskBefore);
  for (const fs::path& made : {folder() / "new", cache, cache / "qrnse-runtime"})
    EXPECT_EQ(modeOf(made), 0700u) << made;
}

}  // namespace
}  // namespace gui_test
