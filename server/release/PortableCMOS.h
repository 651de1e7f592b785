#pragma once
// The legacy map file's portable CMOS list: names with a 16-bit value each.

#include <string>
#include <vector>

#include "server/release/SectionBase.h"

class CPortableCMOS : public CSectionBase {
 public:
  struct Item {
    std::u16string name;
    WORD value = 0;
  };

  HRESULT Read(ByteCursor& in) override;
  const std::vector<Item>& GetItems() const { return items_; }

 private:
  std::vector<Item> items_;
};
