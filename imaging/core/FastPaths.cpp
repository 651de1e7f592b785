#include "imaging/core/FastPaths.h"

#include <atomic>

namespace imaging {

namespace {
std::atomic<bool> enabled{true};
}  // namespace

bool FastPathsEnabled() { return enabled.load(std::memory_order_relaxed); }
void SetFastPathsEnabled(bool on) { enabled.store(on, std::memory_order_relaxed); }

}  // namespace imaging
