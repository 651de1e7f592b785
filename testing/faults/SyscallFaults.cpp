// The program's own fchmod, fsync and umask, which the dynamic linker prefers
// to the C library's for every caller, the program's libraries included. The
// first two count as crash points (CrashPoints.h), then pass each call on to
// the C library's unless a ScopedCallFailure is active; umask is counted.
// (Their definitions match the declarations of <sys/stat.h>, needed for
// fstat; fsync's header is not included.)

#include "testing/faults/SyscallFaults.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>

#include "testing/faults/CrashPointCount.h"

namespace {

struct Fault {
  std::atomic<int> error{0};  // 0: the real call runs
  std::atomic<int> refusals{0};
};

Fault faults[3];
std::atomic<int> umasks{0};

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

bool isFolder(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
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
  if (refused(fixture::FaultyCall::Fsync)) return -1;
  return isFolder(fd) && refused(fixture::FaultyCall::FolderFsync) ? -1 : next(fd);
}

extern "C" mode_t umask(mode_t mask) noexcept {
  static auto* const next = real<mode_t(mode_t)>("umask");
  ++umasks;
  return next(mask);
}

namespace fixture {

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
