#pragma once
// Groups registry changes into one atomic update of the registry file.
//
// While a transaction lives in this process the registry file stays locked
// against other processes and every Reg* call works on one in-memory copy;
// Commit writes that copy once. A transaction destroyed without Commit throws
// its changes away, so a registration that fails half-way leaves the registry
// as it was. Transactions nest: only the outermost one writes.

#include "platform/Types.h"

class RegistryTransaction {
 public:
  RegistryTransaction();
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  // ERROR_SUCCESS, ERROR_BADDB for a damaged file, ERROR_ACCESS_DENIED for
  // one another user could have written, ERROR_CANTREAD or ERROR_CANTWRITE
  // when the file or its lock cannot be used.
  LONG Status() const { return status_; }
  // Writes the changes (the outermost transaction only); answers the status.
  LONG Commit();

 private:
  LONG status_;
  bool open_ = false;
};
