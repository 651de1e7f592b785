// The refusals of fchmod and fsync that a ScopedCallFailure asks for, and the
// count of umask calls: what those interposed calls (InterposedCalls.h) do
// before they reach the C library. fchmod and fsync are crash points first.

#include "testing/faults/SyscallFaults.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>

#include "testing/faults/BeforeCall.h"

namespace {

struct Fault {
  std::atomic<int> error{0};  // 0: the real call runs
  std::atomic<int> refusals{0};
};

Fault callFaults[3];
std::atomic<int> umasks{0};

Fault& faultOf(fixture::FaultyCall call) { return callFaults[static_cast<int>(call)]; }

// True, with errno set, when the call is to fail.
bool refused(fixture::FaultyCall call) {
  Fault& fault = faultOf(call);
  const int error = fault.error.load();
  if (error == 0) return false;
  ++fault.refusals;
  errno = error;
  return true;
}

bool isFolder(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

namespace fixture {

bool faults::refusedFchmod() { return crashPoint() || refused(FaultyCall::Fchmod); }

bool faults::refusedFsync(int fd) {
  return crashPoint() || refused(FaultyCall::Fsync) || (isFolder(fd) && refused(FaultyCall::FolderFsync));
}

bool faults::countedUmask() {
  ++umasks;
  return false;
}

ScopedCallFailure::ScopedCallFailure(FaultyCall call, int error) : call_(call) {
  faultOf(call).refusals = 0;
  faultOf(call).error = error;
}

ScopedCallFailure::~ScopedCallFailure() { faultOf(call_).error = 0; }

int ScopedCallFailure::refusals() const { return faultOf(call_).refusals.load(); }

int umaskCalls() { return umasks.load(); }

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
