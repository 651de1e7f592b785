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

class FileReplacement {
 public:
  // Follows the path's links (resolveLinks: only those the kernel would),
  // removes what killed writers left in the folder (sweepTemporaries) and
  // creates the temporary there; false with `error` (an errno value).
  bool begin(const std::string& path, int& error);

  // The temporary, open for writing, from begin on until commit or abandon.
  int fd() const { return temporary_.fd(); }

  // Makes the written temporary the file: it keeps the mode of the file it
  // replaces, a new file gets `newFileMode`. A folder flush that fails fails
  // the commit, although the new file is then in place.
  bool commit(mode_t newFileMode, int& error);

  // Removes the temporary; the old file stays.
  void abandon() { temporary_.remove(); }

 private:
  std::string file_;
  HeldTemporary temporary_;
};

// 0666 less the process's umask, read without changing it.
mode_t defaultNewFileMode();

// Flushes the folder's entries (a rename in it) to the disk; false with
// `error` when that fails. A file system that cannot flush a folder (EINVAL)
// does not fail it, nor does a folder the caller may not open for reading.
bool syncFolder(const std::string& folder, int& error);
