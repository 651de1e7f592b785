#include "platform/files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/files/FileFailure.h"
#include "platform/files/NativePath.h"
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

bool syncFolder(const std::string& folder, int& error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  if (!resolveLinks(path, file_, error)) return false;
  const std::string folder = folderOfNativePath(file_);
  sweepTemporaries(folder);
  return temporary_.create(folder, TemporaryKind::Replacement, error);
}

bool FileReplacement::commit(mode_t newFileMode, int& error) {
  if (!temporary_.held()) {
    error = EBADF;
    return false;
  }
  struct stat old {};
  const mode_t mode = ::stat(file_.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode;
  if (!settleWrittenFile(temporary_.fd(), mode, error) || !temporary_.renameOver(file_, error)) {
    abandon();
    return false;
  }
  // The rename itself must reach the disk before the write counts as done.
  return syncFolder(folderOfNativePath(file_), error);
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

bool mayReplaceFile(const std::string& path, int& error) {
  error = fileWriteRefusal(path);
  if (error != 0) noteFileFailure(path, error);
  return error == 0;
}

bool replaceFile(const std::string& path, const FileWriter& write, int& error, mode_t newFileMode) {
  error = fileWriteRefusal(path);
  FileReplacement replacement;
  if (error == 0 && replacement.begin(path, error) && write(replacement.fd(), error) &&
      replacement.commit(newFileMode, error))
    return true;
  noteFileFailure(path, error);
  return false;
}

bool replaceFile(const std::string& path, std::string_view bytes, int& error, mode_t newFileMode) {
  return replaceFile(path, writerOf(bytes), error, newFileMode);
}

bool replaceFile(const std::string& path, std::span<const BYTE> bytes, int& error, mode_t newFileMode) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return replaceFile(path, writerOf(text), error, newFileMode);
}
