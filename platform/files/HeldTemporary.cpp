#include "platform/files/HeldTemporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace {

constexpr std::string_view kReplacementPrefix = ".qrn-save-";
constexpr std::string_view kStoragePrefix = "qrn-storage-";
constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kRandomLength = 12;  // 60 bits

std::string_view prefixOf(TemporaryKind kind) {
  return kind == TemporaryKind::Storage ? kStoragePrefix : kReplacementPrefix;
}

// The part of a name no other process can foresee.
bool randomPart(std::string& part, int& error) {
  std::array<unsigned char, kRandomLength> bytes{};
  for (std::size_t got = 0; got < bytes.size();) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  part.clear();
  for (const unsigned char byte : bytes) part += kRandomAlphabet[byte % kRandomAlphabet.size()];
  return true;
}

std::string ownerPart() { return std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-"; }

// Digits up to the next "-", eaten with it; false when there are none.
bool eatNumber(std::string_view& text, std::string_view& number) {
  const std::size_t dash = text.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
  number = text.substr(0, dash);
  for (const char c : number)
    if (c < '0' || c > '9') return false;
  text.remove_prefix(dash + 1);
  return true;
}

// Holds the new file `fd`. A sweep that met it before the hold may have
// removed its name meanwhile; then the caller makes another. A file system
// without flock cannot hold it, but no sweep there can take it either.
bool holdNewFile(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  struct stat info {};
  return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

// Removes the temporary `name` of the folder `folder` when it is this user's
// regular file with one name and nobody holds it.
void removeIfAbandoned(int folder, const char* name) {
  struct stat seen {};
  if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
      seen.st_uid != ::geteuid() || seen.st_nlink != 1)
    return;
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlinkat(folder, name, 0);
  ::close(fd);
}

}  // namespace

HeldTemporary::~HeldTemporary() { remove(); }

HeldTemporary::HeldTemporary(HeldTemporary&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HeldTemporary& HeldTemporary::operator=(HeldTemporary&& other) noexcept {
  if (this != &other) {
    remove();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool HeldTemporary::create(const std::string& folder, TemporaryKind kind, int& error) {
  remove();
  constexpr int kAttempts = 100;
  const std::string stem = folder + "/" + std::string(prefixOf(kind)) + ownerPart();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string random;
    if (!randomPart(random, error)) return false;
    std::string path = stem + random;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = errno;
      return false;
    }
    if (holdNewFile(fd)) {
      fd_ = fd;
      path_ = std::move(path);
      return true;
    }
    ::close(fd);
  }
  error = EEXIST;
  return false;
}

bool HeldTemporary::renameOver(const std::string& target, int& error) {
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    error = errno;
    return false;
  }
  // The file is renamed while still held, so no sweep can take it first.
  ::close(std::exchange(fd_, -1));
  path_.clear();
  return true;
}

void HeldTemporary::remove() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(std::exchange(fd_, -1));
  path_.clear();
}

bool isOwnTemporaryName(std::string_view name) {
  if (name.starts_with(kReplacementPrefix)) {
    name.remove_prefix(kReplacementPrefix.size());
  } else if (name.starts_with(kStoragePrefix)) {
    name.remove_prefix(kStoragePrefix.size());
  } else {
    return false;
  }
  std::string_view user, process;
  if (!eatNumber(name, user) || !eatNumber(name, process) || user != std::to_string(::geteuid()))
    return false;
  return name.size() == kRandomLength && name.find_first_not_of(kRandomAlphabet) == std::string_view::npos;
}

void sweepTemporaries(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const int folderFd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (isOwnTemporaryName(entry->d_name)) removeIfAbandoned(folderFd, entry->d_name);
  }
  ::closedir(listing);
}
