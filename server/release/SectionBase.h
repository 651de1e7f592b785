#pragma once
// One section of the legacy map file: its two leading words, then a body each
// section class reads for itself.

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

 private:
  DWORD word1_ = 0;
  DWORD word2_ = 0;
};
