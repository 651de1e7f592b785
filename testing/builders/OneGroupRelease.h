#pragma once
// A release whose setup forms are one group, "Settings", of one-of questions
// "Question <n>" that all offer the same choices in that order, one of them
// the default, over one "Setup" variable: the panes' benchmark takes 8,000
// questions, and tests take choice names of any form ("Fast*Boot", "Slow*").

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct OneGroupRelease {
  int questions = 1;
  std::vector<std::u16string> choices = {u"Disabled", u"Enabled", u"Auto"};
  int defaultChoice = 0;

  // The map file.
  std::vector<std::uint8_t> map() const;
  // Its forms export alone.
  std::vector<std::uint8_t> formsExport() const;
};

}  // namespace fixture
