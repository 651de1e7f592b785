#pragma once
// The registry file and the process's copy of it: where it lives, reading it
// again when another process has replaced it, locking it for changes and
// writing it atomically. Reg* calls and RegistryTransaction use it; nothing
// else should.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

#include "platform/RegistryTree.h"

class RegistryStore {
 public:
  static RegistryStore& instance();

  // QRN_REGISTRY_FILE, else $XDG_CONFIG_HOME/qrnse/registry, else ~/.config/qrnse/registry.
  static std::string FilePath();

  // Runs `read` on the current tree; answers its code, or the error of loading.
  LONG Read(const std::function<LONG(const RegistryKeyNode& root)>& read);
  // Runs `change` on the current tree under the file's lock and writes the
  // file when `change` answers ERROR_SUCCESS and sets `changed`. A `change`
  // that fails must leave the tree as it found it.
  LONG Modify(const std::function<LONG(RegistryKeyNode& root, bool& changed)>& change);

  LONG BeginTransaction();
  LONG CommitTransaction();
  void AbandonTransaction();

 private:
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
  };

  LONG Lock(bool exclusive, bool createFolder);
  void Unlock();
  LONG Load();
  LONG Write();
  void Forget();

  std::recursive_mutex mutex_;
  std::string path_;
  std::unique_ptr<RegistryKeyNode> tree_;
  FileStamp stamp_;
  int lockFd_ = -1;
  int transactionDepth_ = 0;
  bool transactionDirty_ = false;
  bool transactionDoomed_ = false;
  LONG transactionStatus_ = 0;
};
