/*
 * Reads, writes and checks files, with failures carried as errno values and a few codes of the
 * program's own beside them. Both whole-file readers share one loop that takes over an opened
 * descriptor, checks its type and size, and closes it. The link and write checks go through
 * walkPath and so keep its link rule; the write check then asks about the file relative to the
 * folder the walk opened. The codes can afterwards be turned into Win32 numbers, and from those
 * into storage HRESULTs.
 */
#include "platform/files/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/LastError.h"
#include "platform/TextCodec.h"
#include "platform/files/PathWalk.h"

namespace {
// Win32 error numbers the storage and stream codes are built from.
constexpr DWORD kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
                kNotEnoughMemory = 8, kFileExists = 80, kInvalidName = 123, kGenFailure = 31,
                kFileTooLarge = 223;
}  // namespace

// write may take only part: of 10 bytes with 4 taken, the next round writes 6 from data + 4. On
// false, errno is that of the failed write, and part of the data may already be in the file.
bool writeFully(int fd, const void* bytes, std::size_t size) {
  const auto* data = static_cast<const BYTE*>(bytes);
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
    case kLinkNotFollowed:
      return kAccessDenied;
    default:
      return kGenFailure;
  }
}

HRESULT storageErrorFromErrno(int error) {
  // ENOENT becomes 2 and so 0x80030002: severity 1, facility 3.
  return MAKE_HRESULT(1, 3, win32ErrorFromErrno(error));  // the STG_E_ codes carry the Win32 number
}

// Failures of the path or the file itself count; lack of resources and I/O errors, such as EMFILE,
// ENOMEM or EIO, do not.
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

namespace {
// Reads the whole of the open file `fd` and closes it (see readWholeFile).
bool readOpenedFile(int fd, std::vector<BYTE>& bytes, int& error, std::uint64_t maxBytes) {
  bytes.clear();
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
  // Only a hint: the loop reads to the end of the file whatever size was reported.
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
  // No partial content is handed out on failure.
  if (!ok) bytes.clear();
  return ok;
}

// Without O_NONBLOCK a FIFO would block the open until a writer came.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
}  // namespace

bool readWholeFile(const std::string& path, std::vector<BYTE>& bytes, int& error, std::uint64_t maxBytes) {
  return readOpenedFile(::open(path.c_str(), kReadFlags), bytes, error, maxBytes);
}

bool readWholeFileAt(int folder, const std::string& name, std::vector<BYTE>& bytes, int& error,
                     std::uint64_t maxBytes) {
  // O_NOFOLLOW makes a link at `name` fail instead of being read, while readWholeFile follows
  // links.
  return readOpenedFile(::openat(folder, name.c_str(), kReadFlags | O_NOFOLLOW), bytes, error, maxBytes);
}

bool resolveLinks(const std::string& path, std::string& file, int& error) {
  WalkedPath walked;
  PathRefusal refusal;
  if (!walkPath(path, true, {}, walked, refusal)) {
    error = refusal.error;
    return false;
  }
  // The file need not exist: the walk also succeeds when the last component is missing.
  file = walked.path();
  return true;
}

namespace {
// Root passes an access check for writing whatever the mode bits, so the owner's write bit is
// looked at as well: a 0400 file is refused to root too.
bool ownerMayWrite(const struct stat& info) { return (info.st_mode & S_IWUSR) != 0; }
}  // namespace

int fileWriteRefusal(const std::string& path) {
  std::string atFault;
  return fileWriteRefusal(path, atFault);
}

int fileWriteRefusal(const std::string& path, std::string& atFault) {
  atFault = path;
  WalkedPath walked;
  PathRefusal refusal;
  if (!walkPath(path, true, {}, walked, refusal)) {
    if (refusal.error == kLinkNotFollowed) atFault = refusal.path;
    return refusal.error;
  }
  const int folder = walked.folderFd();
  const char* name = walked.name().c_str();
  // The system's refusal first: a read-only mount answers EROFS, whoever asks.
  struct stat info {};
  if (::faccessat(folder, ".", W_OK | X_OK, 0) != 0) return errno;
  if (::fstat(folder, &info) != 0) return errno;
  if (!ownerMayWrite(info)) return EACCES;
  // A missing file is no refusal: the folder has just passed the checks for creating it there.
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotARegularFile;
  if (::faccessat(folder, name, W_OK, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!ownerMayWrite(info)) return EACCES;
  return 0;
}

bool isModeUnsupportedError(int error) {
  switch (error) {
    case ENOSYS:
    case EPERM:
    case ENOTSUP:
      return true;
    default:
      // Tested here and not as a case, since two case labels of equal value do not compile.
      return error == EOPNOTSUPP;  // the same value as ENOTSUP on Linux, not everywhere
  }
}

bool settleWrittenFile(int fd, mode_t mode, int& error) {
  // The mode is set before the fsync so that the sync covers it too.
  if (::fchmod(fd, mode) != 0 && !isModeUnsupportedError(errno)) {
    error = errno;
    return false;
  }
  // EINVAL means that this kind of file cannot be synced, which is not a failed write.
  if (::fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    return false;
  }
  return true;
}
