/*
 * Walks a list of storage elements by one shared position, next_, which Next and Skip move forward
 * and Reset puts back to 0. Next fills a STATSTG from each entry and gives it its own task-memory
 * copy of the name, which the caller frees. Clone copies both list and position, so the two
 * enumerators then move independently.
 */
#include "platform/StorageEnumerator.h"

#include <new>

#include "platform/StreamIo.h"
#include "platform/TaskMem.h"

StorageEnumerator::StorageEnumerator(std::vector<Entry> entries, std::size_t next)
    : entries_(std::move(entries)), next_(next) {}

HRESULT StorageEnumerator::QueryInterface(REFIID riid, void** ppv) { return answer<IEnumSTATSTG>(riid, ppv); }

HRESULT StorageEnumerator::Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) {
  if (pceltFetched) *pceltFetched = 0;
  // A null count is accepted only for celt of 1, where S_OK or S_FALSE alone tells how many
  // elements came.
  if (!rgelt || (!pceltFetched && celt != 1)) return STG_E_INVALIDPOINTER;
  ULONG fetched = 0;
  while (fetched < celt && next_ < entries_.size()) {
    const Entry& entry = entries_[next_];
    STATSTG& out = rgelt[fetched];
    // Zeroes the fields an entry has no value for, such as the times and grfMode.
    out = STATSTG{};
    out.pwcsName = taskMemString(entry.name);
    if (!out.pwcsName) {
      for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(rgelt[i].pwcsName);
      return STG_E_INSUFFICIENTMEMORY;
    }
    out.type = entry.type;
    out.cbSize.QuadPart = entry.size;
    out.clsid = entry.clsid;
    out.grfStateBits = entry.stateBits;
    ++fetched;
    ++next_;
  }
  if (pceltFetched) *pceltFetched = fetched;
  return fetched == celt ? S_OK : S_FALSE;
}

HRESULT StorageEnumerator::Skip(ULONG celt) {
  // Relies on next_ being at most the size. Comparing with what is left avoids the sum next_ +
  // celt: with 5 entries and next_ at 3, Skip(4) stops at 5 and answers S_FALSE.
  const std::size_t left = entries_.size() - next_;
  if (celt > left) {
    next_ = entries_.size();
    return S_FALSE;
  }
  next_ += celt;
  return S_OK;
}

HRESULT StorageEnumerator::Reset() {
  next_ = 0;
  return S_OK;
}

HRESULT StorageEnumerator::Clone(IEnumSTATSTG** ppenum) {
  if (!ppenum) return STG_E_INVALIDPOINTER;
  try {
    *ppenum = new StorageEnumerator(entries_, next_);
  } catch (const std::bad_alloc&) {
    *ppenum = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
