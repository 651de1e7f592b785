#pragma once
// The nesting of the group records being saved, loaded or checked on this
// thread. Records of groups call each other through their persistence
// interfaces, so the depth cannot travel as an argument.

#include <cstddef>

#include "server/release/ReleaseLimits.h"

namespace setup_record {

// One level of group records. A tree deeper than any release gives (or one
// that holds itself) comes only from a hostile stream or a client's mistake,
// and would exhaust the stack: its record answers E_FAIL instead.
class GroupNesting {
 public:
  GroupNesting() noexcept { ++depth_; }
  ~GroupNesting() { --depth_; }
  GroupNesting(const GroupNesting&) = delete;
  GroupNesting& operator=(const GroupNesting&) = delete;
  bool tooDeep() const noexcept { return depth_ > ReleaseLimits::SetupTreeDepth; }

 private:
  // Static TLS: the server is loaded with dlopen, and a counter this small
  // needs no per-thread block allocated on first use.
  [[gnu::tls_model("initial-exec")]] static inline thread_local std::size_t depth_ = 0;
};

}  // namespace setup_record
