#include "launcher/PayloadFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {
constexpr std::string_view kLeafStart = "qrnse-installer-";
constexpr std::string_view kRandomPart = "XXXXXX";

bool isPayloadFolderName(std::string_view name) {
  return name.size() == kLeafStart.size() + kRandomPart.size() && name.starts_with(kLeafStart);
}

// The folder itself, never a link, when it is this user's.
int openOwnFolder(int parent, const char* leaf) {
  const int fd = ::openat(parent, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<std::string> entriesOf(int folder) {
  std::vector<std::string> names;
  const int listing = ::dup(folder);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// What the folder holds is the installer file alone: only this user can write there.
void removeFolder(int parent, const std::string& leaf, int folder) {
  for (const std::string& name : entriesOf(folder)) ::unlinkat(folder, name.c_str(), 0);
  ::unlinkat(parent, leaf.c_str(), AT_REMOVEDIR);
}
}  // namespace

std::optional<PayloadFolder> PayloadFolder::Create(const std::string& temporaryFolder) {
  std::string start = temporaryFolder;
  if (start.empty() || start.back() != '/') start += '/';
  start += kLeafStart;
  // A launch that found the new folder before it was locked may remove it: then another is made.
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::string path = start + std::string(kRandomPart);
    if (!::mkdtemp(path.data())) return std::nullopt;
    // Not closed on exec: the installer holds the lock from here on.
    const int lock = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (lock < 0) {
      ::rmdir(path.c_str());
      return std::nullopt;
    }
    // The mode must not depend on the umask.
    if (::fchmod(lock, 0700) != 0 || ::flock(lock, LOCK_EX) != 0) {
      ::close(lock);
      ::rmdir(path.c_str());
      return std::nullopt;
    }
    struct stat held {
    }, named{};
    if (::fstat(lock, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return PayloadFolder(std::move(path), lock);
    ::close(lock);
  }
  return std::nullopt;
}

PayloadFolder::PayloadFolder(PayloadFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::exchange(other.lock_, -1)) {}

PayloadFolder::~PayloadFolder() {
  if (lock_ >= 0) ::close(lock_);
}

void PayloadFolder::Remove() {
  if (lock_ < 0) return;
  const std::size_t slash = path_.rfind('/');
  const std::string parentPath = slash == 0 ? "/" : path_.substr(0, slash);
  const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  removeFolder(parent, path_.substr(slash + 1), lock_);
  ::close(parent);
}

void RemoveAbandonedPayloadFolders(const std::string& temporaryFolder) {
  const int parent = ::open(temporaryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  for (const std::string& name : entriesOf(parent)) {
    if (!isPayloadFolderName(name)) continue;
    const int folder = openOwnFolder(parent, name.c_str());
    if (folder < 0) continue;
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) removeFolder(parent, name, folder);
    ::close(folder);
  }
  ::close(parent);
}
