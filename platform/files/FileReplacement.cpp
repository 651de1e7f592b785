#include "platform/files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/files/FileFailure.h"
#include "platform/files/PosixFile.h"

namespace {

// The umask as the kernel reports it ("Umask:\t0022" in /proc/self/status),
// so that it is never set to learn it: another thread's file created in
// between would get the wrong mode.
bool readUmask(mode_t& mask) {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  std::string status;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    status.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  constexpr std::string_view kField = "\nUmask:";
  std::size_t at = status.find(kField);
  if (at == std::string::npos) return false;
  at = status.find_first_not_of(" \t", at + kField.size());
  mode_t value = 0;
  std::size_t digits = 0;
  for (; at < status.size() && status[at] >= '0' && status[at] <= '7'; ++at, ++digits)
    value = static_cast<mode_t>(value * 8 + (status[at] - '0'));
  if (digits == 0) return false;
  mask = value & 0777;
  return true;
}

}  // namespace

mode_t defaultNewFileMode() {
  mode_t mask = 022;  // the usual one, for a kernel that does not report it
  readUmask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool syncFolder(int folder, int& error) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES) return true;  // a folder one may write in but not list
    error = errno;
    return false;
  }
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  if (!synced) error = errno;
  ::close(fd);
  return synced;
}

bool FileReplacement::begin(const std::string& path, int& error) {
  PathRefusal refusal;
  if (!walkPath(path, true, {}, target_, refusal)) {
    error = refusal.error;
    return false;
  }
  sweepTemporaries(target_.folderFd());
  return temporary_.create(target_.folderFd(), target_.folderPath(), TemporaryKind::Replacement, error);
}

bool FileReplacement::commit(mode_t newFileMode, int& error, OldMode oldMode) {
  if (!temporary_.held()) {
    error = EBADF;
    return false;
  }
  // Another user's file, or one reached through a link put at the name, lends it no mode.
  struct stat old {};
  const bool keepsMode =
      oldMode == OldMode::Keep &&
      ::fstatat(target_.folderFd(), target_.name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode) && old.st_uid == ::geteuid();
  const mode_t mode = keepsMode ? (old.st_mode & 0777) : newFileMode;
  if (!settleWrittenFile(temporary_.fd(), mode, error) || !temporary_.renameOver(target_.name(), error)) {
    abandon();
    return false;
  }
  // The rename itself must reach the disk before the write counts as done.
  return syncFolder(target_.folderFd(), error);
}

namespace {
FileWriter writerOf(std::string_view bytes) {
  return [bytes](int fd, int& error) {
    if (writeFully(fd, bytes.data(), bytes.size())) return true;
    error = errno;
    return false;
  };
}
}  // namespace

// A refused link is noted under its own path, which the user must move.
bool mayReplaceFile(const std::string& path, int& error) {
  std::string atFault;
  error = fileWriteRefusal(path, atFault);
  if (error != 0) noteFileFailure(atFault, error);
  return error == 0;
}

namespace {
bool replaceWith(const std::string& path, const FileWriter& write, int& error, mode_t newFileMode,
                 FileReplacement::OldMode oldMode) {
  if (!mayReplaceFile(path, error)) return false;
  FileReplacement replacement;
  if (replacement.begin(path, error) && write(replacement.fd(), error) &&
      replacement.commit(newFileMode, error, oldMode))
    return true;
  noteFileFailure(path, error);
  return false;
}
}  // namespace

bool replaceFile(const std::string& path, const FileWriter& write, int& error, mode_t newFileMode) {
  return replaceWith(path, write, error, newFileMode, FileReplacement::OldMode::Keep);
}

bool replacePrivateFile(const std::string& path, std::string_view bytes, int& error) {
  return replaceWith(path, writerOf(bytes), error, 0600, FileReplacement::OldMode::Drop);
}

bool replaceFile(const std::string& path, std::string_view bytes, int& error, mode_t newFileMode) {
  return replaceFile(path, writerOf(bytes), error, newFileMode);
}

bool replaceFile(const std::string& path, std::span<const BYTE> bytes, int& error, mode_t newFileMode) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return replaceFile(path, writerOf(text), error, newFileMode);
}
