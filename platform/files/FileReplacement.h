#pragma once
// The one way to write a file, replaceFile: it refuses what may not be
// written, replaces the file through a FileReplacement and notes a failure
// for the caller. A FileReplacement is one file being replaced whole: the new
// content goes into a held temporary (HeldTemporary.h) beside the file the
// path names; commit gives it its mode, flushes it, renames it over the file
// and flushes the folder, so that at every instant, a kill or a power cut
// included, the path holds either the old file or the whole new one. An
// unfinished replacement removes its temporary and leaves the old file as it
// was.

#include <sys/types.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/files/HeldTemporary.h"
#include "platform/files/PathWalk.h"

// 0666 less the process's umask, read without changing it.
mode_t defaultNewFileMode();

// Writes the content into the open temporary file `fd` from its start; false
// with `error` (an errno value) when that fails. It must not close `fd`; should
// it throw, the temporary is removed and the exception passes on, nothing noted.
using FileWriter = std::function<bool(int fd, int& error)>;

// Writes a file whole. A file that may not be written (fileWriteRefusal,
// PosixFile.h) is refused with nothing touched; else the content replaces the
// file through a FileReplacement (a symbolic link stays and its target is
// replaced). False with `error` (an errno value) when it is refused or fails,
// and the failure is noted for the caller (FileFailure.h) under the path as
// given: no caller notes it again. The old file, if any, is left as it was,
// but for a folder flush that fails after the rename, which fails the write
// with the new file in place. An existing regular file of this user's keeps
// its permission bits; a new file, or one replacing what another user put
// there, gets `newFileMode`.
bool replaceFile(const std::string& path, std::span<const BYTE> bytes, int& error,
                 mode_t newFileMode = defaultNewFileMode());
bool replaceFile(const std::string& path, std::string_view bytes, int& error,
                 mode_t newFileMode = defaultNewFileMode());
// The content written by `write` straight into the temporary, for content too
// large to build in memory first.
bool replaceFile(const std::string& path, const FileWriter& write, int& error,
                 mode_t newFileMode = defaultNewFileMode());

// As replaceFile, for a file that is its owner's alone (it names what he
// works on): the new file is mode 0600 whatever the old one's mode was.
bool replacePrivateFile(const std::string& path, std::string_view bytes, int& error);

// replaceFile's refusal asked ahead, for a caller with work to do before it
// writes: false with `error` when the file may not be written, the refusal
// noted as replaceFile notes it.
bool mayReplaceFile(const std::string& path, int& error);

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
  // followed); else, and for a new file, it gets `newFileMode`, as it does in
  // any case when the old file's mode is not to be kept. A folder flush that
  // fails fails the commit, although the new file is then in place.
  enum class OldMode { Keep, Drop };
  bool commit(mode_t newFileMode, int& error, OldMode oldMode = OldMode::Keep);

  // Removes the temporary; the old file stays.
  void abandon() { temporary_.remove(); }

 private:
  WalkedPath target_;
  HeldTemporary temporary_;
};

// Flushes the entries (a rename in it) of the folder open as `folder` (an
// O_PATH descriptor will do) to the disk; false with `error` when that fails.
// A file system that cannot flush a folder (EINVAL) does not fail it, nor
// does a folder the caller may not open for reading.
bool syncFolder(int folder, int& error);
