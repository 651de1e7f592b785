#include "server/workspace/OutputFile.h"

#include <vector>

#include "platform/files/FileFailure.h"
#include "platform/files/PosixFile.h"

std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName) {
  std::u16string path(folder);
  path += u'/';
  path += fileName;
  return path;
}

bool writeOutputFile(const std::string& nativePath, std::string_view bytes, int& error) {
  std::string atFault;
  error = fileWriteRefusal(nativePath, atFault);
  const std::vector<BYTE> content(bytes.begin(), bytes.end());
  if (error == 0 && replaceFile(nativePath, content, error)) return true;
  noteFileFailure(atFault, error);
  return false;
}

HRESULT outputFailure(int error, HRESULT otherwise) {
  return error == kLinkNotFollowed ? E_ACCESSDENIED : otherwise;
}

bool isLinkNotFollowed(const std::string& nativePath) {
  std::string atFault;
  if (fileWriteRefusal(nativePath, atFault) != kLinkNotFollowed) return false;
  noteFileFailure(atFault, kLinkNotFollowed);
  return true;
}
