#pragma once
// The legacy map file's splash screen information.

#include <array>
#include <string>

#include "server/release/SectionBase.h"

class CSplashBIOSInfo : public CSectionBase {
 public:
  HRESULT Read(ByteCursor& in) override;
  const std::array<DWORD, 4>& GetValues() const { return values_; }
  const std::u16string& GetText1() const { return text1_; }
  const std::u16string& GetText2() const { return text2_; }

 private:
  std::array<DWORD, 4> values_{};
  std::u16string text1_, text2_;
};
