#include "platform/RegistryTransaction.h"

#include "platform/RegistryStore.h"

RegistryTransaction::RegistryTransaction()
    : status_(RegistryStore::instance().BeginTransaction()), open_(true) {}

RegistryTransaction::~RegistryTransaction() {
  if (open_) RegistryStore::instance().AbandonTransaction();
}

LONG RegistryTransaction::Commit() {
  if (!open_) return status_;
  open_ = false;
  status_ = RegistryStore::instance().CommitTransaction();
  return status_;
}
