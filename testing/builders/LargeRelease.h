#pragma once
// A large builder-made release for the benchmarks: by default 2,000
// questions, every tenth numeric with 256 values (56,600 choices), in forms
// nested four deep, over one 4 KiB "Setup" variable.

#include <cstdint>
#include <vector>

#include "platform/Guid.h"

namespace fixture {

inline constexpr GUID kLargeReleaseStore = makeGuid("A04A27F4-DF00-4D42-B552-39511302113D");
inline constexpr int kLargeReleaseQuestions = 2000;

// The map file of `questions` questions (a multiple of the 40 forms); with
// `fanControlFeature` it also lists the fan-control feature.
std::vector<std::uint8_t> largeReleaseMap(bool fanControlFeature = false,
                                          int questions = kLargeReleaseQuestions);
// Its forms export alone.
std::vector<std::uint8_t> largeReleaseFormsExport(int questions = kLargeReleaseQuestions);

}  // namespace fixture
