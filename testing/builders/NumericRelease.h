#pragma once
// A release of numeric questions only, "Value <n>", each counting 0 to
// `maximum` in steps of 1, in one group over one "Setup" variable: a few dozen
// bytes per question that make up to 65,536 choices each. `lastChoices`, when
// not 0, adds one more question of that many choices, so that a release of
// any total can be written.

#include <cstdint>
#include <vector>

namespace fixture {

struct NumericRelease {
  int questions = 1;
  std::uint16_t maximum = 0xFFFF;
  std::uint32_t lastChoices = 0;

  // A release of exactly `total` choices in full-range questions and one for the rest.
  static NumericRelease withChoices(std::uint64_t total);
  // One choice more than the release readers accept (ReleaseLimits::Choices).
  static NumericRelease pastChoiceLimit();

  std::uint64_t choices() const;
  std::vector<std::uint8_t> formsExport() const;
  // The map file.
  std::vector<std::uint8_t> map() const;
};

}  // namespace fixture
