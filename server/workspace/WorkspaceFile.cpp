#include "server/workspace/WorkspaceFile.h"

#include <new>

#include "platform/ComPtr.h"
#include "platform/CompoundFile.h"
#include "platform/Persist.h"
#include "platform/Storage.h"
#include "server/common/DirtyFlags.h"

namespace {

constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGM_TRANSACTED;
constexpr DWORD kStreamMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;

HRESULT writeCompoundFile(IPersistStreamInit* workspace, LPCOLESTR path) {
  CComPtr<IStorage> root;
  HRESULT hr = StgCreateDocfile(path, kCreateMode, 0, &root);
  if (FAILED(hr)) return hr;
  CComPtr<IStream> stream;
  hr = root->CreateStream(kWorkspaceStreamName, kStreamMode, 0, 0, &stream);
  if (FAILED(hr)) return hr;
  // The flags stay until the file is in place: after a failed save there is
  // still everything to save.
  hr = workspace->Save(stream, FALSE);
  stream.Release();
  if (FAILED(hr)) return hr;
  // Only the commit writes the file; its answer is the save's.
  hr = root->Commit(STGC_DEFAULT);
  if (FAILED(hr)) return hr;
  // A walk clears what the save would have cleared, without writing the
  // records again; one that fails part-way only leaves flags set.
  server_common::clearChildDirtyFlags(workspace);
  return S_OK;
}

}  // namespace

HRESULT SaveWorkspaceFile(IPersistStreamInit* workspace, LPCOLESTR path) {
  if (!workspace || !path) return E_POINTER;
  if (!*path) return E_INVALIDARG;
  try {
    // Transacted: nothing reaches the disk until the commit, which writes the
    // whole file beside the old one and renames it over; a failure before or
    // during it leaves the old file. A read-only file or folder is refused.
    return writeCompoundFile(workspace, path);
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
