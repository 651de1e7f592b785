/*
 * Opens disk files as COM streams and carries out the stream calls on one POSIX descriptor.
 * SHCreateStreamOnFileEx checks the arguments, opens the file and hands the descriptor to a
 * FileStream, which closes it when destroyed. The access bits given at opening stay in mode_ and
 * are tested before reading, writing, resizing and flushing. The stream position is the
 * descriptor's own file offset, so Read, Write and Seek share it with no copy kept here.
 */
#include "platform/files/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/StreamIo.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace {
// Reads errno, so it must run before another system call can overwrite it.
HRESULT lastError() { return HRESULT_FROM_WIN32(static_cast<LONG>(win32ErrorFromErrno(errno))); }

// The low two bits hold the access: 0 reads, 1 writes, 2 does both. The sharing and creation flags
// above them play no part.
bool writeAccess(DWORD mode) { return (mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE; }

FILETIME fileTimeOf(const timespec& t) {
  // 100-ns intervals since 1601-01-01.
  constexpr ULONGLONG kEpochDelta = 116444736000000000ULL;
  // For 1.5 s after 1970 this adds 15,000,000 ticks to the delta. A time before 1970 wraps in the
  // unsigned cast, and the sum wraps back to the right value.
  const ULONGLONG ticks =
      kEpochDelta + static_cast<ULONGLONG>(t.tv_sec) * 10000000ULL + static_cast<ULONGLONG>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::u16string fileNameOf(std::u16string_view path) {
  // Either separator counts, so "C:\data/a.txt" gives "a.txt"; a path without one is returned
  // whole.
  const auto slash = path.find_last_of(u"/\\");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

HRESULT SHCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD, BOOL fCreate, IStream* pstmTemplate,
                               IStream** ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  // Access value 3 names no mode, and template streams are not supported.
  if (!pszFile || pstmTemplate || (grfMode & 3) == 3) return E_INVALIDARG;
  const std::u16string path(pszFile);
  int flags = O_CLOEXEC;
  switch (grfMode & 3) {
    case STGM_WRITE:
      flags |= O_WRONLY;
      break;
    case STGM_READWRITE:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  // Emptying a file in place would lose it to a failed write.
  if (grfMode & STGM_CREATE) return E_INVALIDARG;
  if (fCreate) {
    if (!writeAccess(grfMode)) return E_INVALIDARG;
    // O_EXCL makes the test for an existing file and the creation one step, so a file that appears
    // meanwhile is never opened as if it were new.
    flags |= O_CREAT | O_EXCL;
  }
  const int fd = ::open(nativePath(path).c_str(), flags, 0666);
  if (fd < 0) return lastError();
  struct stat info {};
  // A folder can be opened for reading, so it is turned away here rather than by open.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return E_ACCESSDENIED;
  }
  *ppstm = new (std::nothrow) FileStream(fd, fileNameOf(path), grfMode);
  // Until a FileStream exists nobody else owns the descriptor, so it is closed here.
  if (!*ppstm) {
    ::close(fd);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm) {
  return SHCreateStreamOnFileEx(pszFile, grfMode, 0, FALSE, nullptr, ppstm);
}

FileStream::FileStream(int fd, std::u16string name, DWORD mode)
    : fd_(fd), name_(std::move(name)), mode_(mode) {}

FileStream::~FileStream() { ::close(fd_); }

HRESULT FileStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
  if ((mode_ & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
  ULONG total = 0;
  // A single read may bring fewer bytes than asked, so this goes on until cb is met or the file
  // ends. At the end of the file the call still succeeds, with a smaller count: 10 bytes asked
  // with 4 left gives S_OK and 4.
  while (total < cb) {
    const ssize_t n = ::read(fd_, static_cast<BYTE*>(pv) + total, cb - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return STG_E_READFAULT;
    if (n == 0) break;
    total += static_cast<ULONG>(n);
  }
  if (pcbRead) *pcbRead = total;
  return S_OK;
}

HRESULT FileStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
  if (!writeAccess(mode_)) return STG_E_ACCESSDENIED;
  ULONG total = 0;
  while (total < cb) {
    const ssize_t n = ::write(fd_, static_cast<const BYTE*>(pv) + total, cb - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes written before the failure stay in the file and the offset has moved past them, so
      // the caller is told how many.
      if (pcbWritten) *pcbWritten = total;
      return errno == ENOSPC || errno == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
    }
    total += static_cast<ULONG>(n);
  }
  if (pcbWritten) *pcbWritten = total;
  return S_OK;
}

HRESULT FileStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  int whence = SEEK_SET;
  switch (dwOrigin) {
    case STREAM_SEEK_SET:
      whence = SEEK_SET;
      break;
    case STREAM_SEEK_CUR:
      whence = SEEK_CUR;
      break;
    case STREAM_SEEK_END:
      whence = SEEK_END;
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  const off_t at = ::lseek(fd_, static_cast<off_t>(dlibMove.QuadPart), whence);
  // A target before the start of the file fails and leaves the position alone; one past the end is
  // allowed.
  if (at < 0) return STG_E_INVALIDFUNCTION;
  if (plibNewPosition) plibNewPosition->QuadPart = static_cast<ULONGLONG>(at);
  return S_OK;
}

HRESULT FileStream::SetSize(ULARGE_INTEGER libNewSize) {
  if (!writeAccess(mode_)) return STG_E_ACCESSDENIED;
  // A larger value would turn negative in the signed off_t.
  if (libNewSize.QuadPart > static_cast<ULONGLONG>(INT64_MAX)) return STG_E_INVALIDFUNCTION;
  // Growing fills the new part with zeros, and the stream position does not move in either
  // direction.
  return ::ftruncate(fd_, static_cast<off_t>(libNewSize.QuadPart)) == 0 ? S_OK : STG_E_MEDIUMFULL;
}

// The flags are ignored, and a stream opened only for reading succeeds without a flush.
HRESULT FileStream::Commit(DWORD) {
  // A file system that cannot flush such a file (EINVAL) has still taken the bytes.
  if (writeAccess(mode_) && ::fsync(fd_) != 0 && errno != EINVAL) return STG_E_WRITEFAULT;
  return S_OK;
}

HRESULT FileStream::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return STG_E_ACCESSDENIED;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STREAM;
  pstatstg->cbSize.QuadPart = static_cast<ULONGLONG>(info.st_size);
  pstatstg->mtime = fileTimeOf(info.st_mtim);
  pstatstg->ctime = fileTimeOf(info.st_ctim);
  pstatstg->atime = fileTimeOf(info.st_atim);
  pstatstg->grfMode = mode_;
  // By the rules of IStream the caller frees this name, so one who does not want it passes
  // STATFLAG_NONAME.
  if (!(grfStatFlag & STATFLAG_NONAME)) {
    pstatstg->pwcsName = taskMemString(name_);
    if (!pstatstg->pwcsName) return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT FileStream::Clone(IStream** ppstm) {
  if (ppstm) *ppstm = nullptr;
  return E_NOTIMPL;
}
