#pragma once
// The way to a registry file: its path walked from "/" (PathWalk.h) with
// every folder judged by the trust rule (RegistryTrust.h), and the file and
// its lock opened relative to the folder the walk reached, so that what is
// judged is what is read. A folder at fault does not stop the walk: a file
// that is not there beyond it is no reason to refuse anything, only one that
// is there.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/RegistryTrust.h"
#include "platform/Types.h"
#include "platform/files/PathWalk.h"

class RegistryWalk {
 public:
  // Walks to the folder of `file`, through the file's own link when the
  // reader or root made it. ERROR_SUCCESS when the folder was reached (see
  // Distrust()); ERROR_FILE_NOT_FOUND when a folder on the way is missing,
  // so that the file is too; ERROR_ACCESS_DENIED for a link of another user
  // on the way (Distrust() names it); ERROR_CANTREAD when the way cannot be
  // walked.
  LONG Walk(const std::string& file);
  void Reset();

  bool Walked() const { return status_ != kNotWalked; }
  LONG Status() const { return status_; }
  // The first folder or link on the way that may not be trusted; empty when none.
  const RegistryDistrust& Distrust() const { return distrust_; }
  // The file's path as walked, its links replaced by where they lead.
  std::string FilePath() const { return walked_.path(); }
  // The file's name in the folder reached.
  const std::string& Name() const { return walked_.name(); }

  // Opens the file (with `suffix`, for the files beside it) in the folder
  // reached, never through a link, nor blocking on a FIFO; -1 with errno set.
  int Open(const std::string& suffix, int flags, mode_t mode = 0) const;
  // The file (with `suffix`) as it is in the folder now, a link not followed;
  // false with errno set.
  bool Look(const std::string& suffix, struct stat& info) const;
  // The folder reached, for reading its entries: a descriptor of its own.
  int OpenFolder() const;

 private:
  static constexpr LONG kNotWalked = -1;
  // Whether the walk reached the folder; else false with errno ENOENT.
  bool Reached() const;

  WalkedPath walked_;
  RegistryDistrust distrust_;
  LONG status_ = kNotWalked;
};
