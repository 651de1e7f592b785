#pragma once
// The legacy map file's control database: one record per setup control.

#include <array>
#include <utility>
#include <vector>

#include "server/release/SectionBase.h"

class CCntrlDatabaseLst : public CSectionBase {
 public:
  struct Control {
    DWORD id = 0;
    WORD a = 0;
    WORD kind = 0;
    WORD b = 0, c = 0;
    std::array<DWORD, 6> values{};
    WORD flags = 0;
    WORD d = 0, e = 0, f = 0;
    // The file's group of four words lands in the group chosen by the kind.
    std::array<std::array<WORD, 4>, 3> groups{};
    std::array<WORD, 4> g{};
    WORD pairCount = 0;
    std::vector<std::pair<WORD, WORD>> pairs;  // present when flags bit 1 is set
  };

  HRESULT Read(ByteCursor& in) override;
  const std::vector<Control>& GetControls() const { return controls_; }

 private:
  std::vector<Control> controls_;
};
