#pragma once
// The legacy map file's NV storage tokens, 32 bytes each.

#include <vector>

#include "server/release/SectionBase.h"

class CNVStorageTknLst : public CSectionBase {
 public:
  struct Token {
    DWORD a = 0;
    WORD b = 0;
    DWORD c = 0;
    WORD d[5]{};
    DWORD e[3]{};
  };

  HRESULT Read(ByteCursor& in) override;
  const std::vector<Token>& GetTokens() const { return tokens_; }

 private:
  std::vector<Token> tokens_;
};
