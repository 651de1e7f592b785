/*
 * Turns a wide file name and mode bits into a document and hands out its root storage. Creating
 * and opening follow the same path: check the mode, check the target on disk, build the
 * CompoundDocument, then wrap it with rootOf. Checking first lets a bad target be refused at the
 * call instead of at a later commit. Recognising a file reads only its first bytes and builds no
 * document.
 */
#include "platform/CompoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/CompoundDocument.h"
#include "platform/CompoundFormat.h"
#include "platform/CompoundStorage.h"
#include "platform/files/HeldTemporary.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace {
bool writeAccess(DWORD mode) { return (mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE; }

// Access and share bits that make sense together.
bool validModeBits(DWORD mode) {
  // The share field must not exceed STGM_SHARE_DENY_NONE (0x40), so 0x50 is refused, while 0
  // passes as no share mode given. The access value 3 names no mode.
  const DWORD share = mode & 0x70;
  return (mode & 3) != 3 && share <= STGM_SHARE_DENY_NONE && !(mode & STGM_CONVERT);
}

// A missing file is STG_E_FILENOTFOUND, unless its folder is missing too.
HRESULT missingFileError(const std::string& path) {
  struct stat folder {};
  if (::stat(folderOfNativePath(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return STG_E_PATHNOTFOUND;
  return STG_E_FILENOTFOUND;
}

// Whether a new document may later replace (or create) the file at `path`.
HRESULT checkCreateTarget(const std::string& path, DWORD mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    // A folder is refused even with STGM_CREATE, which only permits replacing an existing file.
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

// $TMPDIR when it names a folder, else /tmp.
std::string temporaryFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

// A temporary compound file that goes on its release is held while it lives,
// and its creation removes those of writers that died.
HRESULT createHeldTemporary(DWORD mode, std::shared_ptr<CompoundDocument>& document) {
  const std::string folder = temporaryFolder();
  // Leftovers are swept before the new file exists. The HeldTemporary then moves into the
  // document, which keeps it held until close removes it.
  sweepTemporaries(folder);
  HeldTemporary file;
  int error = 0;
  if (!file.create(folder, TemporaryKind::Storage, error)) return storageErrorFromErrno(error);
  return CompoundDocument::createHeld(std::move(file), mode, document);
}

// One that stays after its release is an ordinary file of a name of its own.
HRESULT createKeptTemporary(DWORD mode, std::shared_ptr<CompoundDocument>& document) {
  std::string path = temporaryFolder() + "/qrn-storage-XXXXXX";
  // mkostemp replaces the X's inside path itself and creates an empty file, which reserves the
  // name. The descriptor can be closed at once because the document's commit replaces the file by
  // path.
  const int fd = ::mkostemp(path.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return storageErrorFromErrno(errno);
  ::close(fd);
  return CompoundDocument::create(std::move(path), mode, document);
}

HRESULT rootOf(std::shared_ptr<CompoundDocument> document, IStorage** ppstg) {
  *ppstg = CompoundStorage::root(std::move(document));
  return *ppstg ? S_OK : STG_E_INSUFFICIENTMEMORY;
}
}  // namespace

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  // Write access is required because a new document starts out changed and has to reach the disk,
  // even when nothing is put into it.
  if (!validModeBits(grfMode) || !writeAccess(grfMode)) return STG_E_INVALIDFLAG;
  std::shared_ptr<CompoundDocument> document;
  HRESULT hr = S_OK;
  if (pwcsName) {
    std::string path = nativePath(pwcsName);
    if (path.empty()) return STG_E_INVALIDNAME;
    hr = checkCreateTarget(path, grfMode);
    if (SUCCEEDED(hr)) hr = CompoundDocument::create(std::move(path), grfMode, document);
  } else if (grfMode & STGM_DELETEONRELEASE) {
    hr = createHeldTemporary(grfMode, document);
  } else {
    hr = createKeptTemporary(grfMode, document);
  }
  if (FAILED(hr)) return hr;
  return rootOf(std::move(document), ppstgOpen);
}

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
  // Creating and deleting on release belong to StgCreateDocfile, so those flags are refused here.
  // The unnamed parameters are ignored.
  if (!validModeBits(grfMode) || (grfMode & (STGM_CREATE | STGM_DELETEONRELEASE))) return STG_E_INVALIDFLAG;
  const std::string path = nativePath(pwcsName);
  struct stat info {};
  // errno is tested before any other call can overwrite it. Only ENOENT leads to the folder check
  // that tells a missing file from a missing path.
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
  // Shrinks the buffer to the bytes really read, so a three-byte file is tested as three bytes and
  // not as eight padded with zeros.
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return hasCompoundSignature(head) ? S_OK : S_FALSE;
}
