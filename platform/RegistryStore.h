#pragma once
// The registry's two files and the view of them that lookups see: the user's
// file over the system file, which holds what is installed for every user of
// the machine. Changes go to one of them (the user's unless told otherwise).
// Reg* calls and RegistryTransaction use it; nothing else should.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/RegistryFile.h"
#include "platform/RegistryTree.h"

enum class RegistryFileChoice;

class RegistryStore {
 public:
  static RegistryStore& instance();

  // QRN_REGISTRY_FILE, else $XDG_CONFIG_HOME/qrnse/registry, else ~/.config/qrnse/registry.
  static std::string FilePath();
  // QRN_SYSTEM_REGISTRY_FILE, else /etc/qrnse/registry.
  static std::string SystemFilePath();

  // Ignored while a transaction is open.
  void SetChangedFile(RegistryFileChoice file);

  // Runs `read` on the view; answers its code, or the error of loading.
  LONG Read(const std::function<LONG(const RegistryKeyNode& view)>& read);
  // Runs `change` on the tree of the file that takes changes, under that
  // file's lock, and writes it when `change` answers ERROR_SUCCESS and sets
  // `changed`. `view` is the view before the change. A `change` that fails
  // must leave the tree as it found it.
  LONG Modify(
      const std::function<LONG(RegistryKeyNode& target, const RegistryKeyNode& view, bool& changed)>& change);

  LONG BeginTransaction();
  LONG CommitTransaction();
  void AbandonTransaction();

 private:
  RegistryStore();
  void FollowEnvironment();
  RegistryFile& Target() { return changesToSystem_ ? system_ : user_; }
  RegistryFile& Other() { return changesToSystem_ ? user_ : system_; }
  bool OneFile() const { return user_.Path() == system_.Path(); }
  LONG LoadUnlocked(RegistryFile& file);
  LONG LoadOther();
  const RegistryKeyNode& View();

  std::recursive_mutex mutex_;
  RegistryFile user_;
  RegistryFile system_;
  bool changesToSystem_ = false;
  std::unique_ptr<RegistryKeyNode> view_;
  std::uint64_t viewUserGeneration_ = 0;
  std::uint64_t viewSystemGeneration_ = 0;
  int transactionDepth_ = 0;
  bool transactionDirty_ = false;
  bool transactionDoomed_ = false;
  LONG transactionStatus_ = 0;
};
