#pragma once
// Which registry files a process may read. A registry file names the libraries
// that CoCreateInstance loads, so whoever can write it runs code as its
// reader. As ssh judges its own files: the file and every folder a lookup of
// it passes through belong to the reader or to root, and none can be written
// by group or others (a sticky folder such as /tmp excepted, where no one may
// replace another's file). So a process running as root reads only what root
// owns.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/Types.h"

// What a verdict that let a file be read saw at its path: no file, or this
// one. A file and folders that passed cannot be replaced or changed by
// another user, so the verdict holds while the path still leads there (the
// owner and mode taken along: a new file may get a freed inode's number).
struct JudgedRegistryFile {
  bool trusted = false;
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  mode_t mode = 0;

  bool SameFile(const struct stat& info) const {
    return present && info.st_dev == device && info.st_ino == inode && info.st_uid == owner &&
           info.st_mode == mode;
  }
};

// Empty when the registry file at `path` (which need not exist) may be read by
// this process, else why not, naming the file and the file or folder at fault.
std::string registryFileDistrust(const std::string& path, JudgedRegistryFile* judged = nullptr);

// ERROR_SUCCESS when the file may be read; else ERROR_ACCESS_DENIED, with the
// reason written to standard error (once per reason in a process).
LONG refuseUntrustedRegistryFile(const std::string& path, JudgedRegistryFile* judged = nullptr);

// What the last refusal of a registry file in this process said (the file,
// the file or folder at fault and why), followed by a line with what to do
// about it; empty when no file was refused. For the boxes that tell a user
// why the server could not be created.
std::string lastRegistryRefusal();
