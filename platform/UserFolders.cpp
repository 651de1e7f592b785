#include "platform/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/NativePath.h"

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Whether root would write into another user's folder at `path`: the owner of
// the nearest folder of it that exists, the path itself when it does.
bool anotherUsersForRoot(std::string path) {
  if (::geteuid() != 0) return false;
  for (int depth = 0; depth < 256; ++depth) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_uid != 0;
    const std::string up = folderOfNativePath(path);
    if (up == path) return false;
    path = up;
  }
  return false;
}

std::string passwordDatabaseHome() {
  const passwd* user = ::getpwuid(::geteuid());
  return user && user->pw_dir ? std::string(user->pw_dir) : std::string();
}

// An XDG folder variable: only an absolute path counts, as the rules say.
std::string xdgFolder(const char* variable, const char* underHome) {
  const std::string folder = environment(variable);
  if (!folder.empty() && folder.front() == '/' && !anotherUsersForRoot(folder)) return folder;
  return userHomeFolder() + underHome;
}
}  // namespace

std::string userHomeFolder() {
  const std::string home = environment("HOME");
  if (!home.empty() && !anotherUsersForRoot(home)) return home;
  const std::string own = passwordDatabaseHome();
  return own.empty() ? home : own;
}

std::string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string userCacheFolder() { return xdgFolder("XDG_CACHE_HOME", "/.cache"); }
