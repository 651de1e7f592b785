#pragma once
// The choices of the setup record being loaded on this thread, counted over
// all of its choice lists. Records call each other through their persistence
// interfaces, so the count cannot travel as an argument; the outermost record
// load starts it afresh.

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"
#include "server/release/ReleaseLimits.h"

namespace setup_record {

// One record load in progress. A stored tree with more choices than any
// release can make comes only from a hostile file, and would take gigabytes
// to read: its choice list's record fails before its choices are read.
class StoredChoices {
 public:
  StoredChoices() noexcept {
    if (depth_++ == 0) total_ = 0;
  }
  ~StoredChoices() { --depth_; }
  StoredChoices(const StoredChoices&) = delete;
  StoredChoices& operator=(const StoredChoices&) = delete;

  // Counts a list's declared choices; false once the record holds more than the limit.
  bool admit(ULONG count) const noexcept {
    total_ += count;
    return total_ <= ReleaseLimits::Choices;
  }

 private:
  // Static TLS, as for the group nesting: the server is loaded with dlopen.
  [[gnu::tls_model("initial-exec")]] static inline thread_local std::size_t depth_ = 0;
  [[gnu::tls_model("initial-exec")]] static inline thread_local std::uint64_t total_ = 0;
};

}  // namespace setup_record
