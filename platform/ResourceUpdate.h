#pragma once
// Updating the resources of an executable file, as the platform's
// BeginUpdateResourceW / UpdateResourceW / EndUpdateResourceW do: the changes
// are collected against a handle and written when the update ends. Types and
// names are strings or integer identifiers (MAKEINTRESOURCEW, or "#125").
// The executable must have the layout CPeResourceUpdater accepts.

#include <cstdint>

#include "platform/LastError.h"
#include "platform/Types.h"

using HANDLE = void*;

inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

// The platform's error numbers these calls leave for GetLastError when the
// executable is refused; a file that cannot be read or written leaves the
// error of that (ERROR_DISK_FULL, ERROR_WRITE_FAULT, ...).
inline constexpr DWORD kResourceErrorBadExeFormat = 193;     // ERROR_BAD_EXE_FORMAT
inline constexpr DWORD kResourceErrorInvalidData = 13;       // ERROR_INVALID_DATA
inline constexpr DWORD kResourceErrorNotSupported = 50;      // ERROR_NOT_SUPPORTED
inline constexpr DWORD kResourceErrorInvalidHandle = 6;      // ERROR_INVALID_HANDLE
inline constexpr DWORD kResourceErrorInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
inline constexpr DWORD kResourceErrorFileTooLarge = 223;     // ERROR_FILE_TOO_LARGE

// Reads the executable; null on failure. With bDeleteExistingResources the
// written file keeps none of its old resources.
HANDLE BeginUpdateResourceW(LPCWSTR pFileName, BOOL bDeleteExistingResources);
// Adds or replaces a resource; lpData null and cb 0 delete it.
BOOL UpdateResourceW(HANDLE hUpdate, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage, const void* lpData,
                     DWORD cb);
// Writes the file (unless fDiscard) and frees the handle either way. The file
// is replaced whole once the new bytes are safely written.
BOOL EndUpdateResourceW(HANDLE hUpdate, BOOL fDiscard);
