#include "platform/RegistryFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

std::string temporaryPrefix(const std::string& file) {
  return std::filesystem::path(file).filename().string() + ".tmp.";
}

// The pid of a writer's temporary file name ("registry.tmp.<pid>"), or 0.
pid_t writerOf(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() - prefix.size() > 9) return 0;
  pid_t pid = 0;
  for (char c : std::string_view(name).substr(prefix.size())) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Removes the temporary files that writers killed mid-write left beside the
// registry file. Runs under the exclusive lock, so no live writer is in the
// middle of one; a file of a pid that lives again is left for a later pass.
void removeStaleTemporaries(const std::string& file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  const std::string prefix = temporaryPrefix(file);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    const pid_t pid = writerOf(it->path().filename().string(), prefix);
    if (pid <= 0) continue;
    if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}
// Whoever may read the file may enter its folder; only the owner writes there.
mode_t folderModeFor(mode_t fileMode) { return (fileMode & 0444) | ((fileMode & 0444) >> 2) | S_IRWXU; }
}  // namespace

void RegistryFile::SetPath(const std::string& path) {
  if (path == path_) return;
  Forget();
  path_ = path;
}

LONG RegistryFile::Lock(bool exclusive, bool createFolder) {
  if (const LONG refused = refuseUntrustedRegistryFile(path_, &lockVerdict_)) return refused;
  int folderError = 0;  // opening the lock then tells why
  if (createFolder) makeMissingFolders(folderOfNativePath(path_), folderModeFor(newFileMode_), folderError);
  const std::string lockPath = path_ + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0 && !exclusive) lockFd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd_ < 0) return exclusive ? ERROR_CANTWRITE : ERROR_SUCCESS;  // nothing to read yet, or read-only
  while (::flock(lockFd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno == EINTR) continue;
    Unlock();
    return exclusive ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
  if (exclusive) {
    std::string file;
    int error = 0;
    if (resolveLinks(path_, file, error)) removeStaleTemporaries(file);
  }
  return ERROR_SUCCESS;
}

void RegistryFile::Unlock() {
  lockVerdict_ = JudgedRegistryFile{};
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

LONG RegistryFile::Load() {
  struct stat info {};
  const bool present = ::stat(path_.c_str(), &info) == 0;
  const int statError = errno;
  // Lock's verdict stands while the path leads to what it judged (the same
  // file, or still none); anything else is judged afresh.
  const bool judgedAtLock =
      lockVerdict_.trusted && (present ? lockVerdict_.SameFile(info) : !lockVerdict_.present);
  if (!judgedAtLock) {
    if (const LONG refused = refuseUntrustedRegistryFile(path_)) return refused;
  }
  if (!present) {
    if (statError != ENOENT) return ERROR_CANTREAD;
    const FileStamp missing{};
    if (!tree_ || stamp_ != missing) {
      tree_ = std::make_unique<RegistryKeyNode>();
      stamp_ = missing;
      ++generation_;
    }
    return ERROR_SUCCESS;
  }
  const FileStamp stamp{info.st_dev, info.st_ino, info.st_size,
                        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  if (tree_ && stamp == stamp_) return ERROR_SUCCESS;
  Forget();
  std::vector<BYTE> bytes;
  int error = 0;
  if (!readWholeFile(path_, bytes, error, kRegistryFileSizeLimit)) return ERROR_CANTREAD;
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
  if (::stat(path_.c_str(), &info) == 0)
    stamp_ = FileStamp{info.st_dev, info.st_ino, info.st_size,
                       static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  else
    Forget();
  return ERROR_SUCCESS;
}
