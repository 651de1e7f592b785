#pragma once
// One registry file and the process's copy of it: reading it again when
// another process has replaced it, locking it for changes and writing it
// atomically. RegistryStore holds two of them (the user's file and the system
// file beneath it); nothing else should use this class.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/RegistryTree.h"
#include "platform/RegistryWalk.h"

class RegistryFile {
 public:
  // `newFileMode`: the permissions of a file this process creates.
  explicit RegistryFile(mode_t newFileMode) : newFileMode_(newFileMode) {}

  // Points at `path`; a different path forgets the copy of the old one.
  void SetPath(const std::string& path);
  const std::string& Path() const { return path_; }

  // The lock beside the file ("<file>.lock"). A reader that cannot open the
  // lock (no file yet, or a folder it may not write) reads without it: every
  // write is an atomic replace, so what it reads is whole. The way to the
  // file is walked and judged here, and a Load under the lock opens the file
  // in the folder this walk reached.
  LONG Lock(bool exclusive, bool createFolder);
  void Unlock();

  // Reads the file unless the copy is current; a missing file is an empty
  // tree. Both refuse a file, a lock or a way to them that another user could
  // have written (RegistryTrust.h), judged as opened; a file not there is no
  // fault, but a change is never made where another user could write.
  LONG Load();
  LONG Write();
  void Forget();

  // The copy; valid after a successful Load.
  RegistryKeyNode& Tree() { return *tree_; }
  // Changes whenever the copy is replaced or changed in memory.
  std::uint64_t Generation() const { return generation_; }
  void MarkChanged() { ++generation_; }

 private:
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp StampOf(const struct stat& info);

  LONG OpenLock(bool exclusive);
  LONG LoadFrom(const RegistryWalk& walk, bool& linkAppeared);
  void SetMissing();

  mode_t newFileMode_;
  std::string path_;
  std::unique_ptr<RegistryKeyNode> tree_;
  FileStamp stamp_;
  RegistryWalk lockWalk_;
  int lockFd_ = -1;
  std::uint64_t generation_ = 0;
};
