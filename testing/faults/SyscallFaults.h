#pragma once
// Makes this process's fchmod or fsync fail with a chosen errno while the
// object lives, as a destination without Unix modes or a failing disk would.
// Every caller in the process is reached, libraries loaded later included:
// the test program itself defines the two calls (see SyscallFaults.cpp).

#include <ostream>
#include <span>

namespace fixture {

enum class FaultyCall { Fchmod, Fsync };

class ScopedCallFailure {
 public:
  ScopedCallFailure(FaultyCall call, int error);
  ~ScopedCallFailure();
  ScopedCallFailure(const ScopedCallFailure&) = delete;
  ScopedCallFailure& operator=(const ScopedCallFailure&) = delete;

  // How often the call was refused so far.
  int refusals() const;

 private:
  FaultyCall call_;
};

// One refused call, and whether the work that meets it must still succeed.
struct CallRefusal {
  const char* name;
  FaultyCall call;
  int error;
  bool succeeds;
};
inline void PrintTo(const CallRefusal& c, std::ostream* out) { *out << c.name; }

// What a destination without Unix modes refuses (fchmod with ENOSYS, EPERM or
// ENOTSUP, fsync with EINVAL), which a write survives, and what a failing or
// full disk answers, which fails it.
std::span<const CallRefusal> destinationRefusals();

}  // namespace fixture
