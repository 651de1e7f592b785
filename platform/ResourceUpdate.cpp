/*
 * Collects resource changes to an executable in memory and writes them out in one step.
 * BeginUpdateResourceW loads the file into an Update object and hands its address out as the
 * handle, UpdateResourceW edits that object, and EndUpdateResourceW builds the new bytes, replaces
 * the file and frees the object. The file on disk is untouched until the end call, and failures
 * leave their number through SetLastError.
 */
#include "platform/ResourceUpdate.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/PeResourceUpdater.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace {

BOOL failWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

DWORD errorOf(PeUpdateError error) {
  switch (error) {
    case PeUpdateError::None:
      return 0;
    case PeUpdateError::NotExecutable:
    case PeUpdateError::Truncated:
      return kResourceErrorBadExeFormat;
    case PeUpdateError::UnsupportedLayout:
      return kResourceErrorNotSupported;
    case PeUpdateError::BadResourceTree:
      return kResourceErrorInvalidData;
    case PeUpdateError::TooLarge:
      return kResourceErrorFileTooLarge;
  }
  // Reached only by a value outside the enumerators above.
  return kResourceErrorInvalidData;
}

// What a handle points to; the path is kept because the file is written back only when the update
// ends.
struct Update {
  std::string path;
  CPeResourceUpdater resources;
};

std::u16string textOf(LPCWSTR s) {
  std::u16string out;
  while (*s) out.push_back(*s++);
  return out;
}

// An integer identifier, a "#123" string, or a name.
bool keyOf(LPCWSTR name, PeResourceKey& key) {
  // A small integer passed as a pointer must be recognised before anything reads through it.
  if (IS_INTRESOURCE(name)) {
    key = PeResourceKey::ofId(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
    return true;
  }
  std::u16string text = textOf(name);
  if (text.empty()) return false;
  // A lone "#" has no digits and counts as a name.
  if (text[0] == u'#' && text.size() > 1) {
    DWORD value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      // "#12a" is refused as a whole rather than taken as a name.
      if (text[i] < u'0' || text[i] > u'9') return false;
      value = value * 10 + static_cast<DWORD>(text[i] - u'0');
      // Checked at each digit, so value is at most 65535 before it is multiplied and cannot wrap.
      // "#125" runs through 1, 12 and 125; "#70000" is refused at its last digit.
      if (value > 0xFFFF) return false;
    }
    key = PeResourceKey::ofId(static_cast<WORD>(value));
    return true;
  }
  key = PeResourceKey::ofName(std::move(text));
  return true;
}

}  // namespace

HANDLE BeginUpdateResourceW(LPCWSTR pFileName, BOOL bDeleteExistingResources) {
  if (!pFileName) {
    failWith(kResourceErrorInvalidParameter);
    return nullptr;
  }
  try {
    auto update = std::make_unique<Update>();
    update->path = nativePath(std::u16string_view(pFileName));
    std::vector<BYTE> bytes;
    int error = 0;
    if (!readWholeFile(update->path, bytes, error)) {
      failWith(win32ErrorFromErrno(error));
      return nullptr;
    }
    const PeUpdateError loaded = update->resources.Load(bytes);
    if (loaded != PeUpdateError::None) {
      failWith(errorOf(loaded));
      return nullptr;
    }
    // Clearing comes after loading, since the rest of the executable is still needed for the
    // write.
    if (bDeleteExistingResources) update->resources.DeleteAll();
    // Ownership passes to the handle here; on the earlier returns the unique_ptr frees the object.
    return update.release();
  } catch (const std::bad_alloc&) {
    failWith(win32ErrorFromErrno(ENOMEM));
    return nullptr;
  }
}

BOOL UpdateResourceW(HANDLE hUpdate, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage, const void* lpData,
                     DWORD cb) {
  if (!hUpdate) return failWith(kResourceErrorInvalidHandle);
  PeResourceKey type, name;
  // MAKEINTRESOURCEW(0) is a null pointer and so is refused here, while the string "#0" gives
  // identifier 0.
  if (!lpType || !lpName || !keyOf(lpType, type) || !keyOf(lpName, name) || (!lpData && cb != 0))
    return failWith(kResourceErrorInvalidParameter);
  try {
    auto& update = *static_cast<Update*>(hUpdate);
    // The pointer decides, not the size: a non-null lpData with cb 0 stores an empty resource.
    if (!lpData) {
      update.resources.Update(type, name, wLanguage, nullptr);
    } else {
      const auto* bytes = static_cast<const BYTE*>(lpData);
      const std::vector<BYTE> data(bytes, bytes + cb);
      update.resources.Update(type, name, wLanguage, &data);
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    return failWith(win32ErrorFromErrno(ENOMEM));
  }
}

BOOL EndUpdateResourceW(HANDLE hUpdate, BOOL fDiscard) {
  if (!hUpdate) return failWith(kResourceErrorInvalidHandle);
  // Taking ownership first frees the object on every path below, so the handle is dead even when
  // the call fails and the update cannot be retried with it.
  const std::unique_ptr<Update> update(static_cast<Update*>(hUpdate));
  if (fDiscard) return TRUE;
  try {
    std::vector<BYTE> bytes;
    const PeUpdateError written = update->resources.Write(bytes);
    if (written != PeUpdateError::None) return failWith(errorOf(written));
    int error = 0;
    if (!replaceFile(update->path, bytes, error)) return failWith(win32ErrorFromErrno(error));
    return TRUE;
  } catch (const std::bad_alloc&) {
    return failWith(win32ErrorFromErrno(ENOMEM));
  }
}
