#include "imaging/core/DiskFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/NativePath.h"

CDiskFile::~CDiskFile() {
  if (file_) std::fclose(file_);
}

bool CDiskFile::Open(const std::string& path, UINT flags, CFileException* error) {
  Close();
  const std::string native = nativePath(std::string_view(path));
  const bool create = flags & modeCreate;
  const bool write = flags & (modeWrite | modeReadWrite);
  const char* mode = create ? (flags & modeReadWrite ? "w+b" : "wb") : (write ? "r+b" : "rb");
  errno = 0;
  file_ = std::fopen(native.c_str(), mode);
  if (file_) {
    struct stat info {};
    if (fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::fclose(file_);
      file_ = nullptr;
      errno = EISDIR;
    }
  }
  if (!file_) {
    if (error) *error = CFileException(CFileException::CauseFromErrno(errno), errno, path);
    return false;
  }
  path_ = path;
  return true;
}

UINT CDiskFile::Read(void* buffer, UINT count) {
  if (!file_) AfxThrowFileException(CFileException::invalidFile, -1, path_);
  const std::size_t got = std::fread(buffer, 1, count, file_);
  if (got < count && std::ferror(file_)) ThrowLastError(CFileException::hardIO);
  return static_cast<UINT>(got);
}

void CDiskFile::Write(const void* buffer, UINT count) {
  if (!file_) AfxThrowFileException(CFileException::invalidFile, -1, path_);
  if (count && std::fwrite(buffer, 1, count, file_) != count) ThrowLastError(CFileException::diskFull);
}

ULONGLONG CDiskFile::Seek(LONGLONG offset, UINT from) {
  if (!file_) AfxThrowFileException(CFileException::invalidFile, -1, path_);
  const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) ThrowLastError(CFileException::badSeek);
  return GetPosition();
}

ULONGLONG CDiskFile::GetPosition() const {
  if (!file_) return 0;
  const off_t at = ftello(file_);
  return at < 0 ? 0 : static_cast<ULONGLONG>(at);
}

ULONGLONG CDiskFile::GetLength() const {
  if (!file_) return 0;
  std::fflush(file_);
  struct stat info {};
  return fstat(fileno(file_), &info) == 0 ? static_cast<ULONGLONG>(info.st_size) : 0;
}

void CDiskFile::Flush() {
  if (file_ && std::fflush(file_) != 0) ThrowLastError(CFileException::diskFull);
}

void CDiskFile::Close() {
  if (!file_) return;
  const int failed = std::fclose(file_);
  file_ = nullptr;
  if (failed) ThrowLastError(CFileException::diskFull);
}

void CDiskFile::ThrowLastError(int fallbackCause) const {
  const int error = errno;
  const int cause = error ? CFileException::CauseFromErrno(error) : fallbackCause;
  AfxThrowFileException(cause == CFileException::genericException ? fallbackCause : cause, error, path_);
}
