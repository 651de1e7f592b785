#include "server/workspace/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/PosixFile.h"

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool ownerMayWrite(const struct stat& info) { return (info.st_mode & S_IWUSR) != 0; }

}  // namespace

std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName) {
  std::u16string path(folder);
  path += u'/';
  path += fileName;
  return path;
}

int outputRefusal(const std::string& nativePath) {
  const std::string folder = folderOf(nativePath);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (!ownerMayWrite(info) || ::access(folder.c_str(), W_OK | X_OK) != 0) return EACCES;
  if (::stat(nativePath.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotARegularFile;
  if (!ownerMayWrite(info) || ::access(nativePath.c_str(), W_OK) != 0) return EACCES;
  return 0;
}

bool writeOutputFile(const std::string& nativePath, std::string_view bytes, int& error) {
  error = outputRefusal(nativePath);
  if (error != 0) return false;
  const std::vector<BYTE> content(bytes.begin(), bytes.end());
  return replaceFile(nativePath, content, error);
}
