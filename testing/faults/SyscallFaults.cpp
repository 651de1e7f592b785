// The program's own fchmod and fsync, which the dynamic linker prefers to the C
// library's for every caller, the program's libraries included. They count as
// crash points (CrashPoints.h), then pass each call on to the C library's
// unless a ScopedCallFailure is active. (No header that declares the two is
// included, so theirs cannot clash.)

#include "testing/faults/SyscallFaults.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>

#include "testing/faults/CrashPointCount.h"

namespace {

struct Fault {
  std::atomic<int> error{0};  // 0: the real call runs
  std::atomic<int> refusals{0};
};

Fault faults[2];

Fault& faultOf(fixture::FaultyCall call) { return faults[static_cast<int>(call)]; }

// True, with errno set, when the call is to fail.
bool refused(fixture::FaultyCall call) {
  Fault& fault = faultOf(call);
  const int error = fault.error.load();
  if (error == 0) return false;
  ++fault.refusals;
  errno = error;
  return true;
}

template <typename Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  static auto* const next = real<int(int, mode_t)>("fchmod");
  fixture::countCrashPoint();
  return refused(fixture::FaultyCall::Fchmod) ? -1 : next(fd, mode);
}

extern "C" int fsync(int fd) {
  static auto* const next = real<int(int)>("fsync");
  fixture::countCrashPoint();
  return refused(fixture::FaultyCall::Fsync) ? -1 : next(fd);
}

namespace fixture {

ScopedCallFailure::ScopedCallFailure(FaultyCall call, int error) : call_(call) {
  faultOf(call).refusals = 0;
  faultOf(call).error = error;
}

ScopedCallFailure::~ScopedCallFailure() { faultOf(call_).error = 0; }

int ScopedCallFailure::refusals() const { return faultOf(call_).refusals.load(); }

std::span<const CallRefusal> destinationRefusals() {
  static const CallRefusal refusals[] = {
      {"ModeCallMissing", FaultyCall::Fchmod, ENOSYS, true},
      {"ModeNotPermitted", FaultyCall::Fchmod, EPERM, true},
      {"ModeNotSupported", FaultyCall::Fchmod, ENOTSUP, true},  // EOPNOTSUPP on Linux too
      {"FlushRefused", FaultyCall::Fsync, EINVAL, true},
      {"ModeFailsOnTheDisk", FaultyCall::Fchmod, EIO, false},
      {"FlushFailsOnTheDisk", FaultyCall::Fsync, EIO, false},
      {"FlushFindsTheDiskFull", FaultyCall::Fsync, ENOSPC, false},
  };
  return refusals;
}

}  // namespace fixture
