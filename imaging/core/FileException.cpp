#include "imaging/core/FileException.h"

#include <cerrno>

int CFileException::CauseFromErrno(int error) {
  switch (error) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return accessDenied;
    case ESPIPE:
      return badSeek;
    case EIO:
      return hardIO;
    case ENOSPC:
      return diskFull;
    default:
      return genericException;
  }
}

void AfxThrowFileException(int cause, LONG osError, const std::string& fileName) {
  throw CFileException(cause, osError, fileName);
}
