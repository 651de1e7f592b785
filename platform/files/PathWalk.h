#pragma once
// A path walked one component at a time from "/", each folder opened
// relative to the one before it with O_NOFOLLOW (O_PATH descriptors), so that
// what is judged is what is then used: a folder or link swapped after the
// walk passed it is never reached, and the caller opens, creates or renames
// the last component relative to the folder the walk ends in, never by the
// path again.

#include <sys/stat.h>

#include <functional>
#include <string>

// Why a walk stopped.
struct PathRefusal {
  int error = 0;       // errno value; kLinkNotFollowed (PosixFile.h) for a link not followed
  std::string path;    // the component at fault, as walked: the link, the folder
  std::string reason;  // empty for a plain errno failure; else why, from the judge or the link rule
};

// Judges a folder the walk opened (fstat of its descriptor, its path as
// walked); a non-empty answer, why it may not be used, refuses the walk.
using FolderJudge = std::function<std::string(const struct stat& folder, const std::string& path)>;

// Where a walk ended: the folder that holds the last component, open.
class WalkedPath {
 public:
  WalkedPath() = default;
  ~WalkedPath();
  WalkedPath(WalkedPath&& other) noexcept;
  WalkedPath& operator=(WalkedPath&& other) noexcept;
  WalkedPath(const WalkedPath&) = delete;
  WalkedPath& operator=(const WalkedPath&) = delete;

  // An O_PATH descriptor of the folder, for the *at calls on name().
  int folderFd() const { return folderFd_; }
  // The folder's path as walked, the links on the way replaced by where they lead.
  const std::string& folderPath() const { return folderPath_; }
  // The last component: at the time of the walk no link (the walk followed
  // it) or nothing at all.
  const std::string& name() const { return name_; }
  std::string path() const;

 private:
  friend bool walkPath(const std::string&, bool, const FolderJudge&, WalkedPath&, PathRefusal&);
  void reset(int folderFd, std::string folderPath, std::string name);

  int folderFd_ = -1;
  std::string folderPath_;
  std::string name_;
};

// Walks `path` (absolute, or relative to the working folder) to the folder
// that holds its last component. A link on the way, and at the last
// component when `followLast`, is followed only when this process's user
// (euid) or root owns it; another's is refused with kLinkNotFollowed naming
// the link, as the kernel's fs.protected_symlinks would in a sticky folder
// but in any folder, since whoever could write there could have planted it.
// At most 40 links, as the kernel's own limit. Every folder opened, from "/"
// down and where links lead, is judged by `judge` when it is set. A path
// that ends in no name ("/", "..") is refused with EISDIR.
bool walkPath(const std::string& path, bool followLast, const FolderJudge& judge, WalkedPath& walked,
              PathRefusal& refusal);
