#pragma once
// IEnumSTATSTG over a snapshot of a storage's elements.

#include <string>
#include <vector>

#include "platform/RefCounted.h"
#include "platform/Storage.h"

class StorageEnumerator final : public RefCounted<IEnumSTATSTG> {
 public:
  struct Entry {
    std::u16string name;
    DWORD type;
    ULONGLONG size;
    CLSID clsid;
    DWORD stateBits;
  };
  explicit StorageEnumerator(std::vector<Entry> entries, std::size_t next = 0);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // S_FALSE when fewer than celt elements were left.
  HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override;
  HRESULT Skip(ULONG celt) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumSTATSTG** ppenum) override;

 private:
  std::vector<Entry> entries_;
  std::size_t next_;
};
