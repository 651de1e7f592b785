#pragma once
// One file being replaced whole. The new content goes into a held temporary
// (HeldTemporary.h) beside the file the path names; commit gives it its mode,
// flushes it, renames it over the file and flushes the folder, so that at
// every instant, a kill or a power cut included, the path holds either the
// old file or the whole new one. An unfinished replacement removes its
// temporary and leaves the old file as it was.

#include <sys/types.h>

#include <string>

#include "platform/files/HeldTemporary.h"
#include "platform/files/PathWalk.h"

class FileReplacement {
 public:
  // Walks the path to the folder of the file it names (walkPath: a link is
  // followed only when this user or root owns it, else kLinkNotFollowed),
  // removes what killed writers left in that folder (sweepTemporaries) and
  // creates the temporary there; false with `error` (an errno value). From
  // here on the folder is reached by its descriptor, never by the path again.
  bool begin(const std::string& path, int& error);

  // The temporary, open for writing, from begin on until commit or abandon.
  int fd() const { return temporary_.fd(); }

  // Makes the written temporary the file: it keeps the permission bits (not
  // setuid, setgid or sticky) of the file it replaces when that is a regular
  // file of this user's, as found in the temporary's folder (no link
  // followed); else, and for a new file, it gets `newFileMode`. A folder
  // flush that fails fails the commit, although the new file is then in place.
  bool commit(mode_t newFileMode, int& error);

  // Removes the temporary; the old file stays.
  void abandon() { temporary_.remove(); }

 private:
  WalkedPath target_;
  HeldTemporary temporary_;
};

// 0666 less the process's umask, read without changing it.
mode_t defaultNewFileMode();

// Flushes the entries (a rename in it) of the folder open as `folder` (an
// O_PATH descriptor will do) to the disk; false with `error` when that fails.
// A file system that cannot flush a folder (EINVAL) does not fail it, nor
// does a folder the caller may not open for reading.
bool syncFolder(int folder, int& error);
