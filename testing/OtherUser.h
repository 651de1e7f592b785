#pragma once
// Test code run as another local user, as a second person on the machine
// would act: a forked child that drops to a user id and group id of its own.
// Needs a privileged test process (CI runs as root); without one the child
// cannot change user and answers kCannotBecomeOtherUser.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include "testing/ChildProcess.h"

namespace fixture {

// Ids no account of a usual system has; the kernel needs no account to run as them.
inline constexpr uid_t kOtherUserId = 47011;
inline constexpr gid_t kOtherGroupId = 47011;

// The exit code of a child that could not become the other user.
inline constexpr int kCannotBecomeOtherUser = 99;

// Runs `child` as user kOtherUserId (group kOtherGroupId, no supplementary
// groups) in a forked process; answers its exit code as inChildProcess does.
template <class Child>
int asOtherUser(Child child, uid_t user = kOtherUserId, gid_t group = kOtherGroupId) {
  return inChildProcess([&] {
    if (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 || setresuid(user, user, user) != 0)
      return kCannotBecomeOtherUser;
    return child();
  });
}

}  // namespace fixture
