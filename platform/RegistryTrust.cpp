#include "platform/RegistryTrust.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "platform/HResult.h"

namespace {
namespace fs = std::filesystem;

std::mutex refusalMutex;
std::string lastRefusal;

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What makes the file or folder at `path` one that another user may have
// written; empty when nothing does or when it does not exist.
std::string faultOf(const fs::path& path, bool folder, uid_t reader, JudgedRegistryFile* judged = nullptr) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};  // missing, or unreadable: the read itself fails
  if (judged) *judged = JudgedRegistryFile{false, true, info.st_dev, info.st_ino, info.st_uid, info.st_mode};
  if (info.st_uid != reader && info.st_uid != 0)
    return path.string() + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(folder && (info.st_mode & S_ISVTX)))
    return path.string() + " can be written by other users (mode " + octal(info.st_mode) + ")";
  return {};
}

// The folders a lookup of `path` passes through, nearest first. Each is
// looked at where it leads, so a link's folder is among them.
std::vector<fs::path> foldersAbove(const fs::path& path) {
  std::vector<fs::path> folders;
  for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    folders.push_back(folder);
    if (folder == folder.root_path()) break;
  }
  return folders;
}

// Where the links of `given` lead: one realpath walk into a buffer of ours
// for the file, or for its folder when the file is not there yet; else the
// resolved form of the part of the path that is there.
fs::path linkTarget(const fs::path& given, std::error_code& error) {
  char resolved[PATH_MAX];
  if (::realpath(given.c_str(), resolved)) return fs::path(resolved);
  const fs::path name = given.filename();
  if (errno == ENOENT && !name.empty() && name != "." && name != ".." &&
      ::realpath(given.parent_path().c_str(), resolved))
    return fs::path(resolved) / name;
  return fs::weakly_canonical(given, error);
}
}  // namespace

std::string registryFileDistrust(const std::string& path, JudgedRegistryFile* judged) {
  if (judged) *judged = JudgedRegistryFile{};
  const uid_t reader = ::geteuid();
  std::error_code error;
  const fs::path given = fs::absolute(path, error);
  if (error) return {};
  // The path as given and the place its links lead to: both are walked.
  std::vector<fs::path> folders = foldersAbove(given);
  const fs::path target = linkTarget(given, error);
  if (!error && target != given) {
    const std::vector<fs::path> targetFolders = foldersAbove(target);
    folders.insert(folders.end(), targetFolders.begin(), targetFolders.end());
  }
  JudgedRegistryFile file;
  std::string fault = faultOf(given, false, reader, &file);
  for (auto folder = folders.begin(); fault.empty() && folder != folders.end(); ++folder)
    fault = faultOf(*folder, true, reader);
  if (fault.empty()) {
    file.trusted = true;
    if (judged) *judged = file;
    return {};
  }
  return "the registry file " + path + " is not read: " + fault;
}

LONG refuseUntrustedRegistryFile(const std::string& path, JudgedRegistryFile* judged) {
  const std::string distrust = registryFileDistrust(path, judged);
  if (distrust.empty()) return ERROR_SUCCESS;
  std::lock_guard guard(refusalMutex);
  static std::set<std::string> told;
  if (told.insert(distrust).second) std::fprintf(stderr, "%s\n", distrust.c_str());
  lastRefusal = distrust;
  return ERROR_ACCESS_DENIED;
}

std::string lastRegistryRefusal() {
  std::lock_guard guard(refusalMutex);
  return lastRefusal;
}
