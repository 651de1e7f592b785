/*
 * Walks to a registry file's folder, remembers the outcome, and then opens or inspects files
 * relative to that folder. Walk must succeed before Open, Look or OpenFolder do anything; until
 * then they fail with ENOENT. Success means only that the folder was reached, so a caller must
 * check Distrust() as well as the status.
 */
#include "platform/RegistryWalk.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/HResult.h"
#include "platform/files/PosixFile.h"

LONG RegistryWalk::Walk(const std::string& file) {
  Reset();
  RegistryDistrust folderDistrust;
  const FolderJudge judge = [&folderDistrust](const struct stat& folder, const std::string& path) {
    // Only the first fault is kept; later folders do not overwrite it.
    if (folderDistrust.empty()) folderDistrust = registryDistrustOf(folder, path);
    return std::string();  // on to learn whether the file is there
  };
  PathRefusal refusal;
  if (walkPath(file, true, judge, walked_, refusal)) {
    status_ = ERROR_SUCCESS;
  } else if (refusal.error == ENOENT) {
    status_ = ERROR_FILE_NOT_FOUND;
  } else if (refusal.error == kLinkNotFollowed) {
    status_ = ERROR_ACCESS_DENIED;
    // A folder found at fault before the link stays the reported cause.
    if (folderDistrust.empty()) folderDistrust = registryLinkDistrust(refusal.path, refusal.reason);
  } else {
    status_ = ERROR_CANTREAD;
  }
  distrust_ = std::move(folderDistrust);
  return status_;
}

void RegistryWalk::Reset() {
  walked_ = WalkedPath();
  distrust_ = RegistryDistrust{};
  status_ = kNotWalked;
}

bool RegistryWalk::Reached() const {
  if (status_ == ERROR_SUCCESS) return true;
  // No system call has run here, so errno is set by hand for callers that read it.
  errno = ENOENT;  // no folder, so no file there
  return false;
}

int RegistryWalk::Open(const std::string& suffix, int flags, mode_t mode) const {
  if (!Reached()) return -1;
  const std::string name = walked_.name() + suffix;
  return ::openat(walked_.folderFd(), name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
}

bool RegistryWalk::Look(const std::string& suffix, struct stat& info) const {
  if (!Reached()) return false;
  const std::string name = walked_.name() + suffix;
  return ::fstatat(walked_.folderFd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int RegistryWalk::OpenFolder() const {
  if (!Reached()) return -1;
  // Opening "." gives a read position of its own, which a duplicated descriptor would share.
  return ::openat(walked_.folderFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
