#pragma once
// Between the interposed calls of SyscallFaults.cpp and CrashPoints.cpp: each
// interposed call counts itself first, and may be killed there.

namespace fixture {

void countCrashPoint();

}  // namespace fixture
