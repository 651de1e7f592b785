/*
 * Joins output paths and turns a link that is not followed into an access-denied answer, either
 * after a failed write or when asked beforehand.
 */
#include "server/workspace/OutputFile.h"

#include "platform/files/FileFailure.h"
#include "platform/files/PosixFile.h"

std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName) {
  std::u16string path(folder);
  path += u'/';
  path += fileName;
  return path;
}

HRESULT outputFailure(int error, HRESULT otherwise) {
  return error == kLinkNotFollowed ? E_ACCESSDENIED : otherwise;
}

bool isLinkNotFollowed(const std::string& nativePath) {
  std::string atFault;
  // Any other refusal counts as no link here, and nothing is noted for it.
  if (fileWriteRefusal(nativePath, atFault) != kLinkNotFollowed) return false;
  noteFileFailure(atFault, kLinkNotFollowed);
  return true;
}
