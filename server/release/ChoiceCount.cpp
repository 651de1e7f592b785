#include "server/release/ChoiceCount.h"

#include <algorithm>
#include <cstdint>

namespace choice_count {
namespace {

constexpr std::uint64_t kCheckboxChoices = 2;

}  // namespace

std::uint64_t numericChoices(const ifr::Question& question) {
  const std::int32_t step = question.step ? question.step : 1;
  const std::int32_t count =
      (static_cast<std::int32_t>(question.maximum) - static_cast<std::int32_t>(question.minimum)) / step + 1;
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

std::uint64_t orderedListPositions(const ifr::Question& question) {
  return std::min<std::uint64_t>(question.width, question.options.size());
}

std::uint64_t ofQuestions(const ifr::Form& form) {
  std::uint64_t total = 0;
  for (const auto& q : form.oneOfs)
    if (!q.staticSuppress) total += q.options.size();
  for (const auto& q : form.numerics) total += numericChoices(q);
  for (const auto& q : form.orderedLists) total += orderedListPositions(q) * q.options.size();
  total += form.checkboxes.size() * kCheckboxChoices;
  return total;
}

std::uint64_t ofFormSets(const std::vector<CHiiFormSet>& formSets) {
  std::uint64_t total = 0;
  for (const auto& formSet : formSets) {
    if (!formSet.ifr) continue;
    for (const auto& form : formSet.ifr->forms) total += ofQuestions(form);
  }
  return total;
}

}  // namespace choice_count
