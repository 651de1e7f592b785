#include "testing/CompleteRunCheck.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace fixture {
namespace {

// What the exit handlers read; set by the listener while the tests run.
struct Run {
  std::atomic<pid_t> process{0};  // 0: no tests are running
  std::atomic<const ::testing::TestSuite*> suite{nullptr};
  std::atomic<const ::testing::TestInfo*> test{nullptr};
  std::atomic<int> ended{0};
  std::atomic<int> toRun{0};
};
Run run;

void endedEarly() {
  if (run.process.load() != getpid()) return;
  const ::testing::TestSuite* suite = run.suite.load();
  const ::testing::TestInfo* test = run.test.load();
  if (test)
    std::fprintf(stderr, "\nSuite %s ended early: its test %s.%s", test->test_suite_name(),
                 test->test_suite_name(), test->name());
  else if (suite)
    std::fprintf(stderr, "\nSuite %s ended early: its set-up or tear-down", suite->name());
  else
    std::fprintf(stderr, "\nThe run ended early: code outside its suites");
  std::fprintf(stderr,
               " ended the process (exit or quick_exit) after %d of the %d tests to run had ended, and the "
               "rest never ran (--gtest_filter=%s).\n",
               run.ended.load(), run.toRun.load(), GTEST_FLAG_GET(filter).c_str());
  std::fflush(nullptr);  // _exit would drop what the streams hold
  _exit(1);
}

}  // namespace

CompleteRunCheck::CompleteRunCheck() {
  std::atexit(endedEarly);
  std::at_quick_exit(endedEarly);
}

void CompleteRunCheck::OnTestProgramStart(const ::testing::UnitTest& unit) {
  run.toRun = unit.test_to_run_count();
  run.process = getpid();
}

void CompleteRunCheck::OnTestSuiteStart(const ::testing::TestSuite& suite) { run.suite = &suite; }

void CompleteRunCheck::OnTestStart(const ::testing::TestInfo& test) { run.test = &test; }

void CompleteRunCheck::OnTestEnd(const ::testing::TestInfo&) {
  run.test = nullptr;
  ++run.ended;
}

void CompleteRunCheck::OnTestSuiteEnd(const ::testing::TestSuite&) { run.suite = nullptr; }

void CompleteRunCheck::OnTestProgramEnd(const ::testing::UnitTest& unit) {
  run.process = 0;
  if (unit.test_to_run_count() > 0) return;
  passed_ = false;
  std::fprintf(stderr, "\nNo test ran: each test --gtest_filter=%s names is disabled, or it names none.\n",
               GTEST_FLAG_GET(filter).c_str());
}

}  // namespace fixture
