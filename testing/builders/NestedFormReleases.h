#pragma once
// Releases whose forms nest in the shapes that the form model's limits are
// about: every record and data table of them reads, each form holds one
// checkbox, and the fan-control feature is listed. Past the limits only the
// forms' hierarchy refuses them.

#include <cstdint>
#include <vector>

namespace fixture {

// Forms 1 to `forms`, each referring to the next: a chain `forms` deep. With
// `emptyLast` the last form holds nothing: the model drops its group, but it
// still counts in the chain.
std::vector<std::uint8_t> chainedFormsMap(std::uint16_t forms, bool emptyLast = false);
// `forms` forms, each referring to all of them, itself too.
std::vector<std::uint8_t> formsReferringToAllMap(std::uint16_t forms);

}  // namespace fixture
