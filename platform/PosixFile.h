#pragma once
// The POSIX side of the platform's file-backed objects: platform paths to
// native ones, errno to the platform's error codes, whole-file reads and
// writes that replace a file only once the new content is safely on disk.

#include <string>
#include <string_view>
#include <vector>

#include "platform/HResult.h"
#include "platform/NativePath.h"

// The platform's (Win32) error number for an errno value.
DWORD win32ErrorFromErrno(int error);

// The structured-storage code (STG_E_...) for an errno value.
HRESULT storageErrorFromErrno(int error);

// Reads the whole file; false with `error` (an errno value) on failure.
bool readWholeFile(const std::string& path, std::vector<BYTE>& bytes, int& error);

// True for the errno values of a file that cannot be opened at all (missing,
// not allowed, a folder, a bad name), as against one that fails while read.
bool isCannotOpenError(int error);

// Writes `bytes` to a temporary file in the target's folder, flushes it and
// renames it over `path`; on any failure the temporary file is removed and
// the old file (if any) is left as it was. Keeps an existing file's permissions.
bool replaceFile(const std::string& path, const std::vector<BYTE>& bytes, int& error);
