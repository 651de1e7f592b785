#include "server/workspace/WorkspaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/ComPtr.h"
#include "platform/NativePath.h"
#include "platform/Persist.h"
#include "platform/PosixFile.h"
#include "platform/Storage.h"

namespace {

constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;

// A name beside the target no other save of this process or another uses.
std::u16string scratchPathBeside(std::u16string_view path) {
  static std::atomic<unsigned> counter{0};
  const std::string suffix = ".save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::u16string scratch(path);
  scratch.append(suffix.begin(), suffix.end());
  return scratch;
}

HRESULT writeCompoundFile(IPersistStreamInit* workspace, LPCOLESTR path) {
  CComPtr<IStorage> root;
  HRESULT hr = StgCreateDocfile(path, kCreateMode, 0, &root);
  if (FAILED(hr)) return hr;
  CComPtr<IStream> stream;
  hr = root->CreateStream(kWorkspaceStreamName, kCreateMode, 0, 0, &stream);
  if (FAILED(hr)) return hr;
  hr = workspace->Save(stream, TRUE);
  stream.Release();
  if (FAILED(hr)) return hr;
  // The write at the root's last release cannot report a failure: commit
  // now and check it.
  return root->Commit(STGC_DEFAULT);
}

// The rename would replace a file its owner made read-only, and root passes
// every access check: the owner's write bit decides.
bool isReadOnlyFile(const std::string& nativeFile) {
  struct stat info {};
  return ::stat(nativeFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR);
}

}  // namespace

HRESULT SaveWorkspaceFile(IPersistStreamInit* workspace, LPCOLESTR path) {
  if (!workspace || !path) return E_POINTER;
  if (!*path) return E_INVALIDARG;
  try {
    if (isReadOnlyFile(nativePath(std::u16string_view(path)))) return STG_E_ACCESSDENIED;
    const std::u16string scratch = scratchPathBeside(path);
    const std::string scratchNative = nativePath(scratch);
    HRESULT hr = writeCompoundFile(workspace, scratch.c_str());
    std::vector<BYTE> bytes;
    int error = 0;
    if (SUCCEEDED(hr) && !readWholeFile(scratchNative, bytes, error)) hr = storageErrorFromErrno(error);
    std::remove(scratchNative.c_str());
    if (FAILED(hr)) return hr;
    if (!replaceFile(nativePath(std::u16string_view(path)), bytes, error)) return storageErrorFromErrno(error);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OpenWorkspaceFileStream(LPCOLESTR path, WorkspaceFileStream& file) {
  file = {};
  if (!path) return E_POINTER;
  HRESULT hr = StgOpenStorage(path, nullptr, kReadMode, nullptr, 0, &file.storage);
  if (SUCCEEDED(hr)) hr = file.storage->OpenStream(kWorkspaceStreamName, nullptr, kReadMode, 0, &file.stream);
  if (FAILED(hr)) file = {};
  return hr;
}

HRESULT LoadWorkspaceFile(IPersistStreamInit* workspace, LPCOLESTR path) {
  if (!workspace || !path) return E_POINTER;
  WorkspaceFileStream file;
  const HRESULT hr = OpenWorkspaceFileStream(path, file);
  if (FAILED(hr)) return hr;
  return workspace->Load(file.stream);
}
