#include "server/release/ChoiceCount.h"

#include <algorithm>
#include <cstdint>

namespace choice_count {
namespace {

constexpr std::uint64_t kCheckboxChoices = 2;

std::uint32_t numericSteps(const ifr::Question& question) {
  const std::int32_t step = question.step ? question.step : 1;
  const std::int32_t count =
      (static_cast<std::int32_t>(question.maximum) - static_cast<std::int32_t>(question.minimum)) / step + 1;
  // Cut to 16 bits it would be 0.
  constexpr std::int32_t kFullRange = 0x10000;
  return count == kFullRange ? kFullRange : static_cast<std::uint16_t>(count);
}

}  // namespace

std::uint64_t numericChoices(const ifr::Question& question) {
  // Up to the maximum the values rise by a step each: one choice per step, nothing to make.
  if (question.maximum >= question.minimum) return numericSteps(question);
  return numericValues(question).size();
}

std::vector<WORD> numericValues(const ifr::Question& question) {
  const WORD step = question.step ? question.step : 1;
  const std::uint32_t steps = numericSteps(question);
  std::vector<WORD> values;
  if (question.maximum >= question.minimum) {
    values.reserve(steps);
    for (std::uint32_t i = 0; i < steps; ++i)
      values.push_back(static_cast<WORD>(question.minimum + i * step));
    return values;
  }
  // Past the maximum from the start, the values wrap round or stay at the maximum. Each follows from
  // the one before: once one comes again, so does every one after it, and the builder keeps each once.
  std::vector<bool> made(0x10000);
  WORD v = question.minimum;
  for (std::uint32_t i = 0; i < steps && !made[v]; ++i) {
    made[v] = true;
    values.push_back(v);
    v = static_cast<WORD>(v + step);
    if (v > question.maximum) v = question.maximum;
  }
  return values;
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
