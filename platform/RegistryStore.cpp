#include "platform/RegistryStore.h"

#include <cstdlib>

#include "platform/HResult.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The user's file is the user's alone; every user reads the system file.
constexpr mode_t kUserFileMode = 0600;
constexpr mode_t kSystemFileMode = 0644;
}  // namespace

RegistryStore& RegistryStore::instance() {
  static RegistryStore store;
  return store;
}

RegistryStore::RegistryStore() : user_(kUserFileMode), system_(kSystemFileMode) {}

std::string RegistryStore::FilePath() {
  if (std::string file = environment("QRN_REGISTRY_FILE"); !file.empty()) return file;
  return userConfigFolder() + "/qrnse/registry";
}

std::string RegistryStore::SystemFilePath() {
  if (std::string file = environment("QRN_SYSTEM_REGISTRY_FILE"); !file.empty()) return file;
  return "/etc/qrnse/registry";
}

void RegistryStore::SetChangedFile(RegistryFileChoice file) {
  std::lock_guard guard(mutex_);
  if (transactionDepth_ == 0) changesToSystem_ = file == RegistryFileChoice::System;
}

void RegistryStore::FollowEnvironment() {
  user_.SetPath(FilePath());
  system_.SetPath(SystemFilePath());
}

LONG RegistryStore::LoadUnlocked(RegistryFile& file) {
  LONG status = file.Lock(false, false);
  if (status == ERROR_SUCCESS) status = file.Load();
  file.Unlock();
  return status;
}

// The file that takes no changes is read without its lock while the other's
// is held: two processes changing one file each would otherwise wait for each
// other. Its writers replace it atomically, so what is read is whole. A
// transaction reads it once, as it starts: its lookups see one state of it.
LONG RegistryStore::LoadOther() { return OneFile() ? ERROR_SUCCESS : Other().Load(); }

const RegistryKeyNode& RegistryStore::View() {
  if (OneFile()) return Target().Tree();
  if (system_.Tree().subkeys.empty()) return user_.Tree();
  if (user_.Tree().subkeys.empty()) return system_.Tree();
  if (!view_ || viewUserGeneration_ != user_.Generation() || viewSystemGeneration_ != system_.Generation()) {
    auto view = std::make_unique<RegistryKeyNode>();
    RegistryOverlay(*view, system_.Tree());
    RegistryOverlay(*view, user_.Tree());
    view_ = std::move(view);
    viewUserGeneration_ = user_.Generation();
    viewSystemGeneration_ = system_.Generation();
  }
  return *view_;
}

LONG RegistryStore::Read(const std::function<LONG(const RegistryKeyNode& view)>& read) {
  std::lock_guard guard(mutex_);
  if (transactionDepth_ > 0) {
    if (transactionStatus_ != ERROR_SUCCESS) return transactionStatus_;
    return read(View());
  }
  FollowEnvironment();
  LONG status = LoadUnlocked(Target());
  if (status == ERROR_SUCCESS && !OneFile()) status = LoadUnlocked(Other());
  if (status == ERROR_SUCCESS) status = read(View());
  return status;
}

LONG RegistryStore::Modify(
    const std::function<LONG(RegistryKeyNode& target, const RegistryKeyNode& view, bool& changed)>& change) {
  std::lock_guard guard(mutex_);
  bool changed = false;
  if (transactionDepth_ > 0) {
    if (transactionStatus_ != ERROR_SUCCESS) return transactionStatus_;
    const LONG status = change(Target().Tree(), View(), changed);
    if (status == ERROR_SUCCESS && changed) {
      Target().MarkChanged();
      transactionDirty_ = true;
    }
    return status;
  }
  FollowEnvironment();
  RegistryFile& target = Target();
  LONG status = target.Lock(true, true);
  if (status == ERROR_SUCCESS) status = target.Load();
  if (status == ERROR_SUCCESS) status = LoadOther();
  if (status == ERROR_SUCCESS) status = change(target.Tree(), View(), changed);
  if (status == ERROR_SUCCESS && changed) {
    target.MarkChanged();
    status = target.Write();
  }
  target.Unlock();
  return status;
}

LONG RegistryStore::BeginTransaction() {
  mutex_.lock();  // held until the transaction ends, so other threads wait for it
  if (++transactionDepth_ > 1) return transactionStatus_;
  transactionDirty_ = false;
  transactionDoomed_ = false;
  FollowEnvironment();
  transactionStatus_ = Target().Lock(true, true);
  if (transactionStatus_ == ERROR_SUCCESS) transactionStatus_ = Target().Load();
  if (transactionStatus_ == ERROR_SUCCESS) transactionStatus_ = LoadOther();
  return transactionStatus_;
}

LONG RegistryStore::CommitTransaction() {
  LONG status = transactionStatus_;
  if (--transactionDepth_ == 0) {
    if (status == ERROR_SUCCESS && transactionDoomed_) {
      Target().Forget();
      status = ERROR_CANTWRITE;
    } else if (status == ERROR_SUCCESS && transactionDirty_) {
      status = Target().Write();
    }
    Target().Unlock();
  }
  mutex_.unlock();
  return status;
}

void RegistryStore::AbandonTransaction() {
  if (--transactionDepth_ == 0) {
    if (transactionDirty_) Target().Forget();  // the file still holds what was there before
    Target().Unlock();
  } else {
    transactionDoomed_ = true;
  }
  mutex_.unlock();
}
