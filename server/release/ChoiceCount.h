#pragma once
// How many choices the item builders would make from a release's parsed
// questions, counted before any is built: a few bytes of forms can ask for
// millions of them, and the load refuses such a release at once.

#include <cstdint>
#include <vector>

#include "server/release/HiiFormSet.h"
#include "server/release/IfrRecords.h"

namespace choice_count {

// The values the numeric builder makes choices of, in order, each once. It
// takes (maximum - minimum) / step + 1 steps, as a signed 32-bit number cut to
// 16 bits (the full 16-bit range keeps its 65,536), from the minimum on, a value
// past the maximum becoming the maximum. So a maximum below the minimum gives
// the minimum and the maximum (and values below it when a step wraps round past
// 65535), unless its count cuts to 0: then there are none.
std::vector<WORD> numericValues(const ifr::Question& question);
std::uint64_t numericChoices(const ifr::Question& question);
// The items of an ordered list, one per position, each offering every option.
std::uint64_t orderedListPositions(const ifr::Question& question);

// At most what the builders make: questions they leave out (excluded texts,
// merged duplicates) still count.
std::uint64_t ofQuestions(const ifr::Form& form);
std::uint64_t ofFormSets(const std::vector<CHiiFormSet>& formSets);

}  // namespace choice_count
