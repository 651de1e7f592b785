/*
 * Makes temporary folders whose use is shown by a lock, not by their name. Create makes, opens and
 * locks a folder, and the lock lasts until the last copy of its descriptor is closed. remove needs
 * that descriptor still open and leaves closing it to the destructor.
 */
#include "platform/files/HeldFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/files/LeftoverSweep.h"

namespace {

constexpr std::string_view kRandomPart = "XXXXXX";

// Compares device and inode, so a folder made anew under the same name does not pass for the held
// one; lstat keeps a link from standing in for it.
bool sameFile(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

LeftoverRule abandonedFolderRule(std::string_view prefix) {
  LeftoverRule rule;
  rule.kind = LeftoverRule::Kind::Folder;
  // The rule keeps its own copy of the prefix, since the caller's view may end first. Only the
  // length of the random part is checked: prefix "job-" claims names of 10 characters.
  rule.claims = [prefix = std::string(prefix)](std::string_view name) {
    return name.size() == prefix.size() + kRandomPart.size() && name.starts_with(prefix);
  };
  return rule;  // no name says who made it: only the lock tells
}

}  // namespace

std::optional<HeldFolder> HeldFolder::Create(const std::string& parent, std::string_view prefix,
                                             OnExec onExec) {
  std::string start = parent;
  if (start.empty() || start.back() != '/') start += '/';
  start += prefix;
  // An flock belongs to the open file, not the process, so a started program that inherits the
  // descriptor keeps the folder held after its maker ends.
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
    // Checked only after the lock is taken, because a sweep could remove the folder up to that
    // moment.
    if (sameFile(fd, path)) return HeldFolder(std::move(path), fd);
    ::close(fd);
  }
  return std::nullopt;
}

// The source is left with -1, so only one object closes the descriptor.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

void HeldFolder::remove() {
  if (fd_ < 0) return;
  // "/tmp/job-a1b2c3" splits into "/tmp" and "job-a1b2c3"; a slash at position 0 means the parent
  // is the root.
  const std::size_t slash = path_.rfind('/');
  const std::string parentPath = slash == 0 ? "/" : path_.substr(0, slash);
  const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  removeFolderWithFiles(parent, path_.substr(slash + 1), fd_);
  ::close(parent);
}

void removeAbandonedFolders(const std::string& parent, std::string_view prefix) {
  const int folder = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const LeftoverRule rules[] = {abandonedFolderRule(prefix)};
  sweepLeftovers(folder, rules);
  ::close(folder);
}
