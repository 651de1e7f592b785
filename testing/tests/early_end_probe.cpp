// Suites that end their run early or run nothing, for test_main_test, which
// runs this program with a filter as CTest runs an entry. Never run by CTest.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

TEST(Complete, First) {}
TEST(Complete, Second) {}

TEST(ExitsEarly, Runs) {}
TEST(ExitsEarly, ExitsWithZero) { std::exit(0); }
TEST(ExitsEarly, NeverRuns) {}

TEST(QuickExitsEarly, QuickExitsWithZero) { std::quick_exit(0); }

TEST(OnlyDisabled, DISABLED_One) {}
TEST(OnlyDisabled, DISABLED_Two) {}

// A forked child's exit ends the child, not the run.
TEST(ChildExits, ChildExitsWithZero) {
  const pid_t child = fork();
  if (child == 0) std::exit(0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
