#pragma once
// Kills this process at its k-th file-system call, as a SIGKILL or a power
// cut would at that instant. The calls are those of faults/InterposedCalls.h,
// which InterposedCalls.cpp defines (link qrn_syscall_faults): they open,
// write, flush, truncate, rename, link, remove, lock or close a file, and are
// counted from any code of the program, the libraries it loads included. The
// C library's own internal calls, as from inside stdio, are not seen: stdio's
// fopen, fwrite, fflush and fclose are counted themselves.

#include <signal.h>

#include "testing/ChildProcess.h"

namespace fixture {

// From now on the `k`-th counted call (1: the next one) raises SIGKILL before
// it runs; 0 disarms. Restarts the count either way.
void killAtCall(int k);

// The calls counted since the last killAtCall.
int countedCalls();

// What killAtEveryCall found.
struct KillRun {
  int killPoints = 0;      // calls the whole write makes, each a point it was killed at
  bool finished = false;   // a run past the last point finished by itself
  bool succeeded = false;  // ... and `write` answered true there
};

// Runs `write` (answering true on success) in a forked child killed at its
// k-th counted call, for k = 1, 2, ..., and calls `afterKill(k)` in this
// process after each killed run, to check what the kill left. Stops at the
// first run that ends by itself (past the write's last call) or after `most`
// kill points.
template <class Write, class AfterKill>
KillRun killAtEveryCall(Write write, AfterKill afterKill, int most = 5000) {
  KillRun run;
  for (int k = 1; k <= most; ++k) {
    const int code = inChildProcess([&] {
      killAtCall(k);
      const bool ok = write();
      killAtCall(0);
      return ok ? 0 : 1;
    });
    if (code == 100 + SIGKILL) {
      run.killPoints = k;
      afterKill(k);
      continue;
    }
    run.finished = true;
    run.succeeded = code == 0;
    break;
  }
  return run;
}

}  // namespace fixture
