#include "server/release/ReleaseFile.h"

#include <string>

#include "platform/TextCodec.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

std::filesystem::path releasePath(LPCWSTR path) {
  return std::filesystem::path(nativePath(path ? std::u16string_view(path) : std::u16string_view()));
}

ReleaseFileRead readReleaseFile(LPCWSTR path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  int error = 0;
  if (readWholeFile(releasePath(path).string(), bytes, error, kMapFileSizeLimit)) return ReleaseFileRead::kOk;
  bytes.clear();
  return isCannotOpenError(error) ? ReleaseFileRead::kCannotOpen : ReleaseFileRead::kReadError;
}
