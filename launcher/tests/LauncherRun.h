#pragma once
// Runs a launcher for the tests: the program as a process (optionally as
// another user through setpriv), or RunLauncher in this process through its
// seams where the tests are not the administrator.

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace launcher_test {

struct LaunchOutcome {
  int exitCode = -1;
  std::string errorText;   // standard error, or the messages shown
  std::string outputText;  // standard output
};

// Runs `program` with `arguments` and exactly `environment`; `asUser` > 0 runs
// it under that user and group id with no supplementary groups. A run still
// going after `limitSeconds` (> 0) is killed with all it started, and answers
// kKilledAtItsLimit.
LaunchOutcome runProgram(const std::filesystem::path& program,
                         const std::map<std::string, std::string>& environment, int asUser = -1,
                         const std::vector<std::string>& arguments = {}, int limitSeconds = 0);
inline constexpr int kKilledAtItsLimit = -2;

// Runs RunLauncher here as the administrator (through the seam) with TMPDIR
// and QRN_TEST_MARKER set as given for the run.
LaunchOutcome runInProcess(std::span<const std::byte> installer, unsigned seed,
                           const std::map<std::string, std::string>& environment);

std::vector<std::byte> fileBytes(const std::filesystem::path& path);

// Waits up to 20 s for `path` to exist.
bool appears(const std::filesystem::path& path);

// Waits up to 60 s for `folder` to hold nothing.
bool becomesEmpty(const std::filesystem::path& folder);

}  // namespace launcher_test
