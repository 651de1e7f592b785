#pragma once
// One section of the legacy map file: its two leading words, then a body each
// section class reads for itself.

#include <vector>

#include "platform/ByteCursor.h"
#include "platform/HResult.h"

class CSectionBase {
 public:
  virtual ~CSectionBase() = default;
  // Reads the body from the cursor's position (just after the section's tag).
  virtual HRESULT Read(ByteCursor& in) {
    (void)in;
    return E_FAIL;
  }

  DWORD GetWord1() const { return word1_; }
  DWORD GetWord2() const { return word2_; }

 protected:
  // The two words; the low half of the second must be 0.
  HRESULT ReadWords(ByteCursor& in);

  // The two words, a u32 count and that many entries; readOne(in, entry)
  // answers false when an entry does not fit.
  template <typename Entry, typename ReadOne>
  HRESULT ReadCountedList(ByteCursor& in, std::vector<Entry>& out, ReadOne readOne) {
    const HRESULT hr = ReadWords(in);
    if (FAILED(hr)) return hr;
    DWORD count = 0;
    if (!in.u32le(count)) return E_FAIL;
    for (DWORD i = 0; i < count; ++i) {
      Entry entry{};
      if (!readOne(in, entry)) return E_FAIL;
      out.push_back(std::move(entry));
    }
    return S_OK;
  }

 private:
  DWORD word1_ = 0;
  DWORD word2_ = 0;
};
