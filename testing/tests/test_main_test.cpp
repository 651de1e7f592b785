// The test main fails a run that ends before its tests have, or that runs
// none, naming the suite: each case runs a program of such suites
// (early_end_probe.cpp) with the arguments CTest gives an entry.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Ending {
  int status = -1;
  std::string output;
};

// Runs the probe with `arguments`, its temporary files in a folder of this
// test's own (an early end leaves its test main's folder behind).
Ending runProbe(const std::string& arguments) {
  const fs::path folder = fs::path(std::getenv("HOME")) / "probe-temporary";
  fs::create_directories(folder);
  const std::string command =
      "TMPDIR='" + folder.string() + "' '" + QRN_EARLY_END_PROBE + "' " + arguments + " 2>&1";
  Ending ending;
  FILE* const output = popen(command.c_str(), "r");
  if (!output) return ending;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, output)) > 0;) ending.output.append(buffer, read);
  const int status = pclose(output);
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  fs::remove_all(folder);
  return ending;
}

struct RunCase {
  const char* name;
  const char* arguments;
  int status;
  const char* says;
  const char* neverSays;
};
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class CompleteRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(CompleteRun, EndsAsItsSuiteRan) {
  const RunCase& c = GetParam();
  const Ending ending = runProbe(c.arguments);
  EXPECT_EQ(ending.status, c.status) << ending.output;
  EXPECT_NE(ending.output.find(c.says), std::string::npos) << ending.output;
  if (c.neverSays) {
    EXPECT_EQ(ending.output.find(c.neverSays), std::string::npos) << ending.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CompleteRun,
    ::testing::Values(
        RunCase{"SuiteThatRunsWholePasses", "--gtest_filter=Complete.*", 0, "[  PASSED  ] 2 tests.", nullptr},
        RunCase{"ExitInATestFailsNamingSuiteAndTest", "--gtest_filter=ExitsEarly.*", 1,
                "Suite ExitsEarly ended early: its test ExitsEarly.ExitsWithZero ended the process (exit or "
                "quick_exit) after 1 of the 3 tests to run had ended",
                "ExitsEarly.NeverRuns\n"},
        RunCase{"QuickExitInATestFails", "--gtest_filter=QuickExitsEarly.*", 1,
                "Suite QuickExitsEarly ended early: its test QuickExitsEarly.QuickExitsWithZero", nullptr},
        RunCase{"SuiteOfOnlyDisabledTestsFails", "--gtest_filter=OnlyDisabled.*", 1,
                "No test ran: each test --gtest_filter=OnlyDisabled.* names is disabled", nullptr},
        RunCase{"ExitOfAForkedChildIsNoEarlyEnd", "--gtest_filter=ChildExits.*", 0, "[  PASSED  ] 1 test.",
                "ended early"},
        RunCase{"ListingPasses", "--gtest_list_tests", 0, "OnlyDisabled.\n  DISABLED_One", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
