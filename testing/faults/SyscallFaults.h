#pragma once
// Makes this process's fchmod or fsync fail with a chosen errno while the
// object lives, as a destination without Unix modes or a failing disk would.
// Every caller in the process is reached, libraries loaded later included:
// the test program itself defines the calls (faults/InterposedCalls.h). It also
// counts the calls of umask, which no file write may make: the mask is the
// whole process's, and another thread's file created meanwhile gets it.

#include <ostream>
#include <span>

namespace fixture {

// Fsync: every fsync; FolderFsync: only that of a folder (after a rename).
enum class FaultyCall { Fchmod, Fsync, FolderFsync };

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

// The umask calls this process has made so far.
int umaskCalls();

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
