#include "platform/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/LastError.h"
#include "platform/TextCodec.h"

namespace {
// Win32 error numbers the storage and stream codes are built from.
constexpr DWORD kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
                kNotEnoughMemory = 8, kFileExists = 80, kInvalidName = 123, kGenFailure = 31,
                kFileTooLarge = 223;

bool writeFully(int fd, const BYTE* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

DWORD win32ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOMEM:
      return kNotEnoughMemory;
    case EEXIST:
      return kFileExists;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return kInvalidName;
    case EIO:
      return ERROR_WRITE_FAULT;
    case kNotARegularFile:
      return kAccessDenied;  // a device, FIFO or socket is no file to read
    case kFileOverLimit:
      return kFileTooLarge;
    default:
      return kGenFailure;
  }
}

HRESULT storageErrorFromErrno(int error) {
  return MAKE_HRESULT(1, 3, win32ErrorFromErrno(error));  // the STG_E_ codes carry the Win32 number
}

bool isCannotOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case kNotARegularFile:
    case kFileOverLimit:
      return true;
    default:
      return false;
  }
}

bool readWholeFile(const std::string& path, std::vector<BYTE>& bytes, int& error, std::uint64_t maxBytes) {
  bytes.clear();
  // Without O_NONBLOCK a FIFO would block the open until a writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    error = kNotARegularFile;
    ok = false;
  } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    error = kFileOverLimit;
    ok = false;
  }
  if (ok) bytes.reserve(static_cast<std::size_t>(info.st_size));
  BYTE buffer[64 * 1024];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ok = false;
    }
    if (n <= 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = kFileOverLimit;
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool resolveLinks(const std::string& path, std::string& file, int& error) {
  constexpr int kMostLinks = 40;  // as the kernel's own limit on a path
  file = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
    if (n <= 0) {
      error = n < 0 ? errno : ENOENT;
      return false;
    }
    if (static_cast<std::size_t>(n) >= target.size()) continue;  // changed meanwhile: read it again
    target.resize(static_cast<std::size_t>(n));
    file = target.front() == '/' ? target : folderOf(file) + "/" + target;
  }
  error = ELOOP;
  return false;
}

namespace {
bool ownerMayWrite(const struct stat& info) { return (info.st_mode & S_IWUSR) != 0; }
}  // namespace

int fileWriteRefusal(const std::string& path) {
  const std::string folder = folderOf(path);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (!ownerMayWrite(info) || ::access(folder.c_str(), W_OK | X_OK) != 0) return EACCES;
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotARegularFile;
  if (!ownerMayWrite(info) || ::access(path.c_str(), W_OK) != 0) return EACCES;
  return 0;
}

bool isModeUnsupportedError(int error) {
  switch (error) {
    case ENOSYS:
    case EPERM:
    case ENOTSUP:
      return true;
    default:
      return error == EOPNOTSUPP;  // the same value as ENOTSUP on Linux, not everywhere
  }
}

bool settleWrittenFile(int fd, mode_t mode, int& error) {
  if (::fchmod(fd, mode) != 0 && !isModeUnsupportedError(errno)) {
    error = errno;
    return false;
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    return false;
  }
  return true;
}

namespace {
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

mode_t defaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Fills the open temporary file through `write`, gives it the mode of the file
// it replaces and renames it over that file. Closes `fd`; removes the
// temporary on failure.
bool finishReplacement(int fd, const std::string& temporary, const std::string& path, const FileWriter& write,
                       mode_t newFileMode, int& error) {
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode;
  bool ok = write(fd, error) && settleWrittenFile(fd, mode, error);
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(folderOf(path));  // the rename itself must reach the disk
  return true;
}

FileWriter writerOf(std::string_view bytes) {
  return [bytes](int fd, int& error) {
    if (writeFully(fd, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size())) return true;
    error = errno;
    return false;
  };
}
}  // namespace

bool replaceFile(const std::string& path, const std::vector<BYTE>& bytes, int& error) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return replaceFileWriting(path, writerOf(text), error);
}

bool replaceFileWriting(const std::string& path, const FileWriter& write, int& error) {
  std::string file;
  if (!resolveLinks(path, file, error)) return false;
  std::string temporary = folderOf(file) + "/.qrn-save-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  return finishReplacement(fd, temporary, file, write, defaultFileMode(), error);
}

bool replaceFileThrough(const std::string& path, const std::string& temporary, std::string_view bytes,
                        mode_t newFileMode, int& error) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = errno;
    return false;
  }
  return finishReplacement(fd, temporary, path, writerOf(bytes), newFileMode, error);
}
