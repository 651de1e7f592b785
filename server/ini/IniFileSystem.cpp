#include "server/ini/IniFileSystem.h"

#include <sys/statvfs.h>

#include <system_error>

#include "platform/TextCodec.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"
#include "server/ini/IniLimits.h"

namespace IniFileSystem {
namespace {
constexpr std::string_view kSeparators = "\\/";

std::filesystem::path folderPath(std::string_view folder) {
  return folder.empty() ? std::filesystem::path(".") : NativePath(folder);
}
}  // namespace

std::filesystem::path NativePath(std::string_view ansiPath) {
  return std::filesystem::path(nativePath(ansiToUtf16(ansiPath)));
}

std::string_view FolderPart(std::string_view path) {
  const auto last = path.find_last_of(kSeparators);
  return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

std::string_view FileNamePart(std::string_view path) { return path.substr(FolderPart(path).size()); }

std::string_view BaseName(std::string_view fileName) {
  const auto dot = fileName.find_last_of('.');
  return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

bool FolderExists(std::string_view folder) {
  std::error_code error;
  return std::filesystem::is_directory(folderPath(folder), error);
}

bool PathExists(std::string_view path) {
  std::error_code error;
  return std::filesystem::exists(NativePath(path), error);
}

bool FreeBytesAvailable(std::string_view folder, ULONGLONG& bytes) {
  struct statvfs info {};
  if (statvfs(folderPath(folder).c_str(), &info) != 0) return false;
  bytes = static_cast<ULONGLONG>(info.f_bavail) * static_cast<ULONGLONG>(info.f_frsize);
  return true;
}

ReadResult ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& bytes) {
  int error = 0;
  if (readWholeFile(NativePath(path).string(), bytes, error, IniLimits::FileSize)) return ReadResult::Ok;
  bytes.clear();
  return isCannotOpenError(error) ? ReadResult::CannotOpen : ReadResult::ReadFailed;
}

bool CanCreateFile(std::string_view path) {
  int refusal = 0;
  return mayReplaceFile(NativePath(path).string(), refusal);
}

WriteResult WriteWholeFile(std::string_view path, std::string_view bytes) {
  if (!CanCreateFile(path)) return WriteResult::CannotOpen;
  int error = 0;
  return replaceFile(NativePath(path).string(), bytes, error) ? WriteResult::Ok : WriteResult::WriteFailed;
}
}  // namespace IniFileSystem
