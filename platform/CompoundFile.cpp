#include "platform/CompoundFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/CompoundDocument.h"
#include "platform/CompoundFormat.h"
#include "platform/CompoundStorage.h"
#include "platform/NativePath.h"
#include "platform/PosixFile.h"

namespace {
bool writeAccess(DWORD mode) { return (mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE; }

// Access and share bits that make sense together.
bool validModeBits(DWORD mode) {
  const DWORD share = mode & 0x70;
  return (mode & 3) != 3 && share <= STGM_SHARE_DENY_NONE && !(mode & STGM_CONVERT);
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A missing file is STG_E_FILENOTFOUND, unless its folder is missing too.
HRESULT missingFileError(const std::string& path) {
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return STG_E_PATHNOTFOUND;
  return STG_E_FILENOTFOUND;
}

// Whether a new document may later replace (or create) the file at `path`.
HRESULT checkCreateTarget(const std::string& path, DWORD mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return STG_E_ACCESSDENIED;
    if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
  } else if (errno != ENOENT) {
    return storageErrorFromErrno(errno);
  } else if (missingFileError(path) == STG_E_PATHNOTFOUND) {
    return STG_E_PATHNOTFOUND;
  }
  // The owner's write bit decides, also for a privileged caller.
  if (fileWriteRefusal(path) != 0) return STG_E_ACCESSDENIED;
  return S_OK;
}

HRESULT temporaryPath(std::string& path) {
  std::error_code ignored;
  path = (std::filesystem::temp_directory_path(ignored) / "qrn-storage-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return storageErrorFromErrno(errno);
  ::close(fd);
  return S_OK;
}

HRESULT rootOf(std::shared_ptr<CompoundDocument> document, IStorage** ppstg) {
  *ppstg = CompoundStorage::root(std::move(document));
  return *ppstg ? S_OK : STG_E_INSUFFICIENTMEMORY;
}
}  // namespace

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!validModeBits(grfMode) || !writeAccess(grfMode)) return STG_E_INVALIDFLAG;
  std::string path;
  HRESULT hr = S_OK;
  if (pwcsName) {
    path = nativePath(pwcsName);
    if (path.empty()) return STG_E_INVALIDNAME;
    hr = checkCreateTarget(path, grfMode);
  } else {
    hr = temporaryPath(path);
  }
  if (FAILED(hr)) return hr;
  std::shared_ptr<CompoundDocument> document;
  hr = CompoundDocument::create(std::move(path), grfMode, document);
  if (FAILED(hr)) return hr;
  return rootOf(std::move(document), ppstgOpen);
}

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
  if (!validModeBits(grfMode) || (grfMode & (STGM_CREATE | STGM_DELETEONRELEASE))) return STG_E_INVALIDFLAG;
  const std::string path = nativePath(pwcsName);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT ? missingFileError(path) : storageErrorFromErrno(errno);
  if (S_ISDIR(info.st_mode)) return STG_E_ACCESSDENIED;
  if (writeAccess(grfMode) && fileWriteRefusal(path) != 0) return STG_E_ACCESSDENIED;
  std::shared_ptr<CompoundDocument> document;
  const HRESULT hr = CompoundDocument::open(path, grfMode, document);
  if (FAILED(hr)) return hr;
  return rootOf(std::move(document), ppstgOpen);
}

HRESULT StgIsStorageFile(const OLECHAR* pwcsName) {
  if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
  const std::string path = nativePath(pwcsName);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT ? missingFileError(path) : storageErrorFromErrno(errno);
  std::vector<BYTE> head(8);
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return hasCompoundSignature(head) ? S_OK : S_FALSE;
}
