#pragma once
// What an interposed call (InterposedCalls.h) does before it is passed on to
// the C library: each answers true when the call is refused, errno set.

namespace fixture::faults {

// Counts a crash point, and kills the process there when it is the one
// killAtCall armed (CrashPoints.cpp); never refuses.
bool crashPoint();

// A crash point, then the refusal a ScopedCallFailure asked for (SyscallFaults.cpp).
bool refusedFchmod();
bool refusedFsync(int fd);

// Counts a umask call (umaskCalls); no crash point, never refuses.
bool countedUmask();

}  // namespace fixture::faults
