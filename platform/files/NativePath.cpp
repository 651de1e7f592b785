/*
 * Rewrites paths to the "/" form and cuts off their last component, by text alone, without asking
 * the file system.
 */
#include "platform/files/NativePath.h"

#include <algorithm>

#include "platform/TextCodec.h"

std::string nativePath(std::string_view utf8Path) {
  std::string native(utf8Path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string nativePath(std::u16string_view path) { return nativePath(std::string_view(utf16ToUtf8(path))); }

std::string folderOfNativePath(const std::string& path) {
  // "/a/b" gives "/a", "/a" gives "/".
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
