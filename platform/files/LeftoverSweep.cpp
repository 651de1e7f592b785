/*
 * Reads a folder's names once, matches each against the rules and removes the claimed entries that
 * are abandoned. A candidate passes three gates in order: a rule that claims its name, an open
 * that proves it is this user's own file or folder, and the maker or lock test. The descriptor
 * from that open is closed only after the removal, so a lock taken on it covers the unlink.
 */
#include "platform/files/LeftoverSweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The names in the folder open as `folder`, "." and ".." left out.
std::vector<std::string> entriesOf(int folder) {
  std::vector<std::string> names;
  // An O_PATH descriptor cannot be listed, so "." is opened anew for reading; closedir closes this
  // one and leaves the caller's open.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// The entry itself, never a link, when it is this user's leftover of the
// rule's kind; -1 otherwise.
int openOwnLeftover(int folder, const std::string& name, LeftoverRule::Kind kind) {
  const bool isFolder = kind == LeftoverRule::Kind::Folder;
  struct stat seen {};
  if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || seen.st_uid != ::geteuid() ||
      (isFolder ? !S_ISDIR(seen.st_mode) : !S_ISREG(seen.st_mode) || seen.st_nlink != 1))
    return -1;
  // O_NONBLOCK keeps a FIFO swapped in after the fstatat from blocking the open.
  const int fd = ::openat(folder, name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  // What was opened is what was judged, not a file put at the name meanwhile.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void removeIfAbandoned(int folder, const std::string& name, const LeftoverRule& rule) {
  const int fd = openOwnLeftover(folder, name, rule.kind);
  if (fd < 0) return;
  // makerGone is asked first, so a lock held elsewhere does not matter then; with LOCK_NB a held
  // lock means "leave it" instead of a wait.
  const bool abandoned = (rule.makerGone && rule.makerGone(name, fd)) || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (abandoned) {
    if (rule.kind == LeftoverRule::Kind::Folder) {
      removeFolderWithFiles(folder, name, fd);
    } else {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
  ::close(fd);
}

}  // namespace

void sweepLeftovers(int folder, std::span<const LeftoverRule> rules) {
  for (const std::string& name : entriesOf(folder)) {
    for (const LeftoverRule& rule : rules) {
      if (!rule.claims(name)) continue;
      removeIfAbandoned(folder, name, rule);
      break;
    }
  }
}

void removeFolderWithFiles(int parent, const std::string& name, int folder) {
  // Files go first, since AT_REMOVEDIR takes only an empty folder; a subfolder is not removed here
  // and keeps its parent in place.
  for (const std::string& entry : entriesOf(folder)) ::unlinkat(folder, entry.c_str(), 0);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}
