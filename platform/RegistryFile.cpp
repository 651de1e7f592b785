#include "platform/RegistryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/HResult.h"
#include "platform/RegistryText.h"
#include "platform/RegistryTrust.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/MissingFolders.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace {
// The registry is a few kilobytes of class registrations and settings.
constexpr std::uint64_t kRegistryFileSizeLimit = 16u << 20;
constexpr char kLockSuffix[] = ".lock";
// A link put at the file's name after a walk sends the read on a new walk,
// which judges the link; an owner who keeps swapping links gets no read.
constexpr int kMostWalks = 3;

// The pid of a writer's temporary file name ("registry.tmp.<pid>"), or 0.
pid_t writerOf(std::string_view name, const std::string& prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() - prefix.size() > 9) return 0;
  pid_t pid = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Removes the temporary files that writers killed mid-write left beside the
// registry file, in the folder the walk reached. Runs under the exclusive
// lock, so no live writer is in the middle of one; a file of a pid that lives
// again is left for a later pass.
void removeStaleTemporaries(const RegistryWalk& walk) {
  const int fd = walk.OpenFolder();
  if (fd < 0) return;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return;
  }
  const std::string prefix = walk.Name() + ".tmp.";
  while (const dirent* entry = ::readdir(folder)) {
    const pid_t pid = writerOf(entry->d_name, prefix);
    if (pid > 0 && (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)))
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

// Reads the open file `fd` whole, at most kRegistryFileSizeLimit bytes.
bool readOpenFile(int fd, std::vector<BYTE>& bytes) {
  BYTE buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > kRegistryFileSizeLimit) return false;  // grew meanwhile
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// Closes a descriptor when it goes.
struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() {
    if (fd >= 0) ::close(fd);
  }
};

// Whoever may read the file may enter its folder; only the owner writes there.
mode_t folderModeFor(mode_t fileMode) { return (fileMode & 0444) | ((fileMode & 0444) >> 2) | S_IRWXU; }
}  // namespace

RegistryFile::FileStamp RegistryFile::StampOf(const struct stat& info) {
  return FileStamp{info.st_dev, info.st_ino, info.st_size,
                   static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

void RegistryFile::SetPath(const std::string& path) {
  if (path == path_) return;
  Forget();
  path_ = path;
}

LONG RegistryFile::Lock(bool exclusive, bool createFolder) {
  LONG status = lockWalk_.Walk(path_);
  // A change is never made where another user could write, nor a folder made there for it.
  if (exclusive && !lockWalk_.Distrust().empty()) return refuseRegistryFile(path_, lockWalk_.Distrust());
  if (status == ERROR_FILE_NOT_FOUND && createFolder) {
    int folderError = 0;  // the walk then tells
    makeMissingFolders(folderOfNativePath(path_), folderModeFor(newFileMode_), folderError);
    status = lockWalk_.Walk(path_);
    if (exclusive && !lockWalk_.Distrust().empty()) return refuseRegistryFile(path_, lockWalk_.Distrust());
  }
  if (status == ERROR_ACCESS_DENIED) return refuseRegistryFile(path_, lockWalk_.Distrust());
  // A reader goes on without the lock: Load tells what it finds on this walk.
  if (status != ERROR_SUCCESS || !lockWalk_.Distrust().empty())
    return exclusive ? ERROR_CANTWRITE : ERROR_SUCCESS;
  return OpenLock(exclusive);
}

LONG RegistryFile::OpenLock(bool exclusive) {
  const std::string lockPath = lockWalk_.FilePath() + kLockSuffix;
  lockFd_ = lockWalk_.Open(kLockSuffix, O_RDWR | O_CREAT, 0600);
  if (lockFd_ < 0) {
    // The kernel answers ELOOP or EACCES for a link there, as the case may be.
    struct stat link {};
    if (lockWalk_.Look(kLockSuffix, link) && S_ISLNK(link.st_mode)) {
      const std::string whose =
          link.st_uid == ::geteuid() ? "" : " of another user (uid " + std::to_string(link.st_uid) + ")";
      return refuseRegistryFile(
          path_, registryLinkDistrust(lockPath, lockPath + " is a link" + whose + ", not followed"));
    }
    if (!exclusive) lockFd_ = lockWalk_.Open(kLockSuffix, O_RDONLY);
    if (lockFd_ < 0) return exclusive ? ERROR_CANTWRITE : ERROR_SUCCESS;  // nothing to read yet, or read-only
  }
  // Whoever else may open the lock could hold it against the owner.
  struct stat info {};
  if (::fstat(lockFd_, &info) != 0) {
    Unlock();
    return exclusive ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
  if (const RegistryDistrust distrust = registryDistrustOf(info, lockPath); !distrust.empty()) {
    Unlock();
    return refuseRegistryFile(path_, distrust);
  }
  while (::flock(lockFd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno == EINTR) continue;
    Unlock();
    return exclusive ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
  if (exclusive) removeStaleTemporaries(lockWalk_);
  return ERROR_SUCCESS;
}

void RegistryFile::Unlock() {
  lockWalk_.Reset();
  if (lockFd_ < 0) return;
  ::flock(lockFd_, LOCK_UN);
  ::close(lockFd_);
  lockFd_ = -1;
}

void RegistryFile::Forget() {
  tree_.reset();
  stamp_ = FileStamp{};
  ++generation_;
}

void RegistryFile::SetMissing() {
  const FileStamp missing{};
  if (tree_ && stamp_ == missing) return;
  tree_ = std::make_unique<RegistryKeyNode>();
  stamp_ = missing;
  ++generation_;
}

LONG RegistryFile::Load() {
  // Under the lock, the file is opened in the folder the lock's walk reached.
  RegistryWalk own;
  for (int walks = 0; walks < kMostWalks; ++walks) {
    const bool lockWalked = walks == 0 && lockWalk_.Walked();
    if (!lockWalked) own.Walk(path_);
    bool linkAppeared = false;
    const LONG status = LoadFrom(lockWalked ? lockWalk_ : own, linkAppeared);
    if (!linkAppeared) return status;
  }
  return ERROR_CANTREAD;
}

LONG RegistryFile::LoadFrom(const RegistryWalk& walk, bool& linkAppeared) {
  if (walk.Status() == ERROR_FILE_NOT_FOUND) {
    SetMissing();
    return ERROR_SUCCESS;
  }
  if (walk.Status() == ERROR_ACCESS_DENIED) return refuseRegistryFile(path_, walk.Distrust());
  if (walk.Status() != ERROR_SUCCESS) return walk.Status();
  const ClosedAtEnd file{walk.Open("", O_RDONLY)};
  if (file.fd < 0) {
    if (errno == ENOENT) {
      SetMissing();
      return ERROR_SUCCESS;
    }
    linkAppeared = errno == ELOOP;
    return ERROR_CANTREAD;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return ERROR_CANTREAD;
  RegistryDistrust distrust = walk.Distrust();
  if (distrust.empty()) distrust = registryDistrustOf(info, walk.FilePath());
  if (!distrust.empty()) return refuseRegistryFile(path_, distrust);
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kRegistryFileSizeLimit)
    return ERROR_CANTREAD;
  const FileStamp stamp = StampOf(info);
  if (tree_ && stamp == stamp_) return ERROR_SUCCESS;
  Forget();
  std::vector<BYTE> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (!readOpenFile(file.fd, bytes)) return ERROR_CANTREAD;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto tree = RegistryFromText(text);
  if (!tree) return ERROR_BADDB;
  tree_ = std::move(tree);
  stamp_ = stamp;
  return ERROR_SUCCESS;
}

LONG RegistryFile::Write() {
  const std::string text = RegistryToText(*tree_);
  std::string file;
  int error = 0;
  // A registry file that is a symbolic link stays one: its target is replaced.
  if (!resolveLinks(path_, file, error) || !replaceFile(file, text, error, newFileMode_)) {
    Forget();
    return ERROR_CANTWRITE;
  }
  struct stat info {};
  if (lockWalk_.Look("", info))
    stamp_ = StampOf(info);
  else
    Forget();
  return ERROR_SUCCESS;
}
