#include "server/release/ReleaseFile.h"

#include <fstream>
#include <string>

#include "platform/NativePath.h"
#include "platform/TextCodec.h"

std::filesystem::path releasePath(LPCWSTR path) {
  return std::filesystem::path(nativePath(path ? std::u16string_view(path) : std::u16string_view()));
}

ReleaseFileRead readReleaseFile(LPCWSTR path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::filesystem::path file = releasePath(path);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return ReleaseFileRead::kCannotOpen;
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReleaseFileRead::kCannotOpen;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return ReleaseFileRead::kReadError;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return ReleaseFileRead::kReadError;
  return ReleaseFileRead::kOk;
}
