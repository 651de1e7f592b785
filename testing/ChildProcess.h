#pragma once
// Runs test code in a forked process, for what a fresh process sees (another
// registry view, another environment) without disturbing this one.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixture {

// Runs `child` in a forked process and answers its exit code (100 and up for a
// process that did not exit by itself). The child ends with _exit, so nothing
// of this process's teardown runs twice.
template <class Child>
int inChildProcess(Child child) {
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace fixture
