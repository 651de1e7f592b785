#pragma once
// The .qrw file: a compound file holding the one stream "qRNData" with the
// workspace's record. A failed save leaves the file it would replace whole.

#include "platform/ComPtr.h"
#include "platform/Storage.h"
#include "platform/Types.h"

struct IPersistStreamInit;

inline constexpr char16_t kWorkspaceStreamName[] = u"qRNData";

// Writes the workspace beside `path` and renames it over `path` only when the
// whole write succeeded; only then clears the dirty flags of the workspace and
// its components (a failed save leaves them all as they were). A file whose
// owner may not write it is read-only, also to root: STG_E_ACCESSDENIED.
HRESULT SaveWorkspaceFile(IPersistStreamInit* workspace, LPCOLESTR path);
// The file's open workspace stream, with the storage it lives in. A file that
// is no compound file answers STG_E_FILEALREADYEXISTS.
struct WorkspaceFileStream {
  CComPtr<IStorage> storage;
  CComPtr<IStream> stream;
};
HRESULT OpenWorkspaceFileStream(LPCOLESTR path, WorkspaceFileStream& file);

// Loads the workspace from the file's stream.
HRESULT LoadWorkspaceFile(IPersistStreamInit* workspace, LPCOLESTR path);
