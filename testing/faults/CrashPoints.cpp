// The count of crash points that the interposed calls (InterposedCalls.cpp)
// make, and the kill at the one killAtCall armed.

#include "testing/faults/CrashPoints.h"

#include <signal.h>

#include <atomic>

#include "testing/faults/BeforeCall.h"

namespace {

std::atomic<int> killAt{0};
std::atomic<int> counted{0};

}  // namespace

namespace fixture {

void killAtCall(int k) {
  counted = 0;
  killAt = k;
}

int countedCalls() { return counted.load(); }

bool faults::crashPoint() {
  const int n = ++counted;
  const int at = killAt.load();
  if (at != 0 && n >= at) raise(SIGKILL);
  return false;
}

}  // namespace fixture
