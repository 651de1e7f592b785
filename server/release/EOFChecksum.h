#pragma once
// The legacy map file's closing checksum words.

#include "server/release/SectionBase.h"

class CEOFChecksum : public CSectionBase {
 public:
  HRESULT Read(ByteCursor& in) override;
  DWORD GetChecksum1() const { return checksum1_; }
  DWORD GetChecksum2() const { return checksum2_; }

 private:
  DWORD checksum1_ = 0, checksum2_ = 0;
};
