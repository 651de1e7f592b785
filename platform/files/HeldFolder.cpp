#include "platform/files/HeldFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

constexpr std::string_view kRandomPart = "XXXXXX";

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

// Only this user can write in the folder, so what it holds are the maker's files.
void removeFolder(int parent, const std::string& leaf, int folder) {
  for (const std::string& name : entriesOf(folder)) ::unlinkat(folder, name.c_str(), 0);
  ::unlinkat(parent, leaf.c_str(), AT_REMOVEDIR);
}

bool sameFile(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

std::optional<HeldFolder> HeldFolder::Create(const std::string& parent, std::string_view prefix,
                                             OnExec onExec) {
  std::string start = parent;
  if (start.empty() || start.back() != '/') start += '/';
  start += prefix;
  const int closeOnExec = onExec == OnExec::Close ? O_CLOEXEC : 0;
  // Another maker's sweep may take the new folder before it is locked: then another is made.
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::string path = start + std::string(kRandomPart);
    if (!::mkdtemp(path.data())) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | closeOnExec);
    if (fd < 0) {
      ::rmdir(path.c_str());
      return std::nullopt;
    }
    if (::fchmod(fd, 0700) != 0 || ::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      ::rmdir(path.c_str());
      return std::nullopt;
    }
    if (sameFile(fd, path)) return HeldFolder(std::move(path), fd);
    ::close(fd);
  }
  return std::nullopt;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

void HeldFolder::remove() {
  if (fd_ < 0) return;
  const std::size_t slash = path_.rfind('/');
  const std::string parentPath = slash == 0 ? "/" : path_.substr(0, slash);
  const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  removeFolder(parent, path_.substr(slash + 1), fd_);
  ::close(parent);
}

void removeAbandonedFolders(const std::string& parent, std::string_view prefix) {
  const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  for (const std::string& name : entriesOf(folder)) {
    if (name.size() != prefix.size() + kRandomPart.size() || !name.starts_with(prefix)) continue;
    const int held = openOwnFolder(folder, name.c_str());
    if (held < 0) continue;
    if (::flock(held, LOCK_EX | LOCK_NB) == 0) removeFolder(folder, name, held);
    ::close(held);
  }
  ::close(folder);
}
