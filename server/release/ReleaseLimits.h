#pragma once
// How much of a release the readers accept, and so how much the setup tree
// built from it and the records saved from that tree may hold. Anything
// beyond comes only from a hostile file, and would exhaust stack or memory.

#include <cstddef>
#include <cstdint>

#include "server/release/ReleaseFile.h"

namespace ReleaseLimits {
// Forms nest at most this deep: a chain of forms, each referred to by the next.
constexpr std::size_t FormNesting = 256;
// Group levels of the form model: the nested forms, and an ordered list's
// subgroup under the deepest of them.
constexpr std::size_t ModelGroupDepth = FormNesting + 1;
// Group levels of a setup tree: its root above the form model's groups.
constexpr std::size_t SetupTreeDepth = ModelGroupDepth + 1;
// Bytes of one setup variable: the forms reach a variable's bytes through
// 16-bit question ids, and firmware variable stores keep a variable to 64 KiB.
constexpr std::size_t VariableSize = 0x10000;
// Bytes of all of a release's variables together: the map file carries every
// variable's contents, so they cannot outgrow the largest map file read.
constexpr std::size_t VariablesTotalSize = kMapFileSizeLimit;
// Choices of all of a release's setup questions together. Creating, saving
// and opening a workspace costs about 375 bytes of peak memory per choice
// (measured, Release build), so one at this bound stays under 1 GB. Real
// releases make a few tens of thousands; a numeric question of the full
// 16-bit range alone makes 65,536, so this admits 30 such questions.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr std::uint64_t Choices = 2'000'000;
#else
// An instrumented build takes some 6 µs per choice: an input at the full
// limit would outlast the fuzzers' 10 s time out.
constexpr std::uint64_t Choices = 100'000;
#endif
}  // namespace ReleaseLimits
