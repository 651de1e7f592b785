#pragma once
// The codecs' vector kernels come in families (the bitmap row shuffles, the
// JPEG decoder's and the encoder's kernels), each a struct of function
// pointers with one instance per instruction set it is written for. The
// processor is asked once which sets it runs; a family's Selected() set is
// what the codecs call, and tests hold every set the processor runs to the
// plain one.

#include <array>
#include <cstddef>

#include "imaging/core/FastPaths.h"

namespace imaging {

// In order: each level's processors run the levels below it.
enum class VectorLevel { Plain, Ssse3, Avx2 };
inline constexpr std::array<VectorLevel, 3> kVectorLevels = {VectorLevel::Plain, VectorLevel::Ssse3,
                                                             VectorLevel::Avx2};
// "plain", "ssse3", "avx2".
const char* VectorLevelName(VectorLevel level);

// The widest level this processor runs (asked of it once).
VectorLevel ProcessorVectorLevel();

// One family's sets by level: the plain one always, a wider one where the
// family has one for the level and the build's target can run it.
template <class Set>
class KernelSets {
 public:
  constexpr KernelSets(const Set& plain, const Set* ssse3, const Set* avx2) : sets_{&plain, ssse3, avx2} {}

  const Set& Plain() const { return *sets_[0]; }
  // The set written for `level`; null where there is none or this processor does not run it.
  const Set* At(VectorLevel level) const {
    return level <= ProcessorVectorLevel() ? sets_[static_cast<std::size_t>(level)] : nullptr;
  }
  // The widest set this processor runs.
  const Set& Best() const {
    for (std::size_t i = sets_.size() - 1; i > 0; --i)
      if (const Set* set = At(static_cast<VectorLevel>(i))) return *set;
    return Plain();
  }
  // What the codecs call: Best(), or the plain set while the fast paths are
  // off, so that tests compare the two.
  const Set& Selected() const { return FastPathsEnabled() ? Best() : Plain(); }

 private:
  std::array<const Set*, 3> sets_;
};

}  // namespace imaging
