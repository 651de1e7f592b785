#include "platform/files/MissingFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/NativePath.h"

namespace {
constexpr int kDeepestFolder = 256;

bool makeFolders(const std::string& folder, mode_t mode, int depth, int& error) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) {
    error = errno;
    return false;
  }
  const std::string up = folderOfNativePath(folder);
  if (depth >= kDeepestFolder || up == folder) {
    error = ENOENT;
    return false;
  }
  if (!makeFolders(up, mode, depth + 1, error)) return false;
  if (::mkdir(folder.c_str(), mode) != 0) {
    if (errno == EEXIST) return makeFolders(folder, mode, depth, error);  // made meanwhile by another
    error = errno;
    return false;
  }
  // The umask narrowed what mkdir made; the folder's own bits come back here,
  // on the folder just made, never through a link put in its place.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    ::fchmod(fd, mode);
    ::close(fd);
  }
  return true;
}
}  // namespace

bool makeMissingFolders(const std::string& folder, mode_t mode, int& error) {
  return makeFolders(folder.empty() ? "." : folder, mode, 0, error);
}
