#pragma once
// How many choices the item builders would make from a release's parsed
// questions, counted before any is built: a few bytes of forms can ask for
// millions of them, and the load refuses such a release at once.

#include <cstdint>
#include <vector>

#include "server/release/HiiFormSet.h"
#include "server/release/IfrRecords.h"

namespace choice_count {

// What the numeric builder steps through: one choice per step from the
// minimum to the maximum (65,536 for the full 16-bit range), 0 when the
// maximum is below the minimum.
std::uint64_t numericChoices(const ifr::Question& question);
// The items of an ordered list, one per position, each offering every option.
std::uint64_t orderedListPositions(const ifr::Question& question);

// At most what the builders make: questions they leave out (excluded texts,
// merged duplicates) still count.
std::uint64_t ofQuestions(const ifr::Form& form);
std::uint64_t ofFormSets(const std::vector<CHiiFormSet>& formSets);

}  // namespace choice_count
