/*
 * Starts a launcher or installer for a test and gathers its exit code and messages in a
 * LaunchOutcome. runProgram spawns the program with both output streams sent to temporary files,
 * waits for it, then reads the files back and removes them. runInProcess calls RunLauncher
 * directly, answers its question for the user id with root's, and collects the messages from its
 * callback. The two polling helpers watch the file system for work that goes on after the started
 * process has ended.
 */
#include "LauncherRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <list>
#include <sstream>
#include <thread>
#include <tuple>

#include "launcher/Launcher.h"
#include "testing/ScopedVariable.h"

namespace launcher_test {
namespace fs = std::filesystem;

namespace {
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

LaunchOutcome runProgram(const fs::path& program, const std::map<std::string, std::string>& environment,
                         int asUser, const std::vector<std::string>& arguments, int limitSeconds) {
  std::vector<std::string> args;
  if (asUser > 0) {
    const std::string id = std::to_string(asUser);
    args = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  args.push_back(program.string());
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env;
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  // Pointers into args and env are taken only once both are complete: a later push_back could move
  // the strings and leave the pointers dangling.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Files rather than pipes: a background process that inherits them cannot keep the reading below
  // waiting for an end of file.
  char errorPattern[] = "/tmp/qrn-launcher-stderr-XXXXXX";
  char outputPattern[] = "/tmp/qrn-launcher-stdout-XXXXXX";
  const int errorFd = mkstemp(errorPattern);
  const int outputFd = mkstemp(outputPattern);
  LaunchOutcome outcome;
  if (errorFd >= 0 && outputFd >= 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    // A group of its own, so that a run past its limit goes with all it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (limitSeconds > 0) {
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
      int status = 0;
      // Without a limit waitpid blocks until the program ends; with one it answers 0 while the
      // program runs, so the loop looks again every 20 ms.
      while (waitpid(pid, &status, limitSeconds > 0 ? WNOHANG : 0) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
          // Group 0 made the child leader of a group numbered as its own pid, so the negative pid
          // reaches its descendants in that group too. The waitpid after it reaps the child.
          kill(-pid, SIGKILL);
          waitpid(pid, &status, 0);
          status = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // An exit with 3 gives 3, a death by SIGKILL (9) gives 137. When nothing was spawned the
      // code stays at -1.
      outcome.exitCode = status == -1        ? kKilledAtItsLimit
                         : WIFEXITED(status) ? WEXITSTATUS(status)
                                             : 128 + WTERMSIG(status);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  for (const auto& [fd, path, text] : {std::tuple{errorFd, errorPattern, &outcome.errorText},
                                       std::tuple{outputFd, outputPattern, &outcome.outputText}}) {
    if (fd < 0) continue;
    close(fd);
    *text = readText(path);
    unlink(path);
  }
  return outcome;
}

LaunchOutcome runInProcess(std::span<const std::byte> installer, unsigned seed,
                           const std::map<std::string, std::string>& environment) {
  std::list<fixture::ScopedVariable> variables;  // a list: they cannot move
  for (const auto& [name, value] : environment) variables.emplace_back(name, value);
  LaunchOutcome outcome;
  LaunchSetup setup;
  setup.installer = installer;
  setup.seed = seed;
  setup.effectiveUserId = [] { return uid_t{0}; };
  setup.showError = [&](std::string_view message) { outcome.errorText += std::string(message) + "\n"; };
  outcome.exitCode = RunLauncher(setup);
  return outcome;
}

// In one read: the installers compared are megabytes.
std::vector<std::byte> fileBytes(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return {};
  std::vector<std::byte> bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken yields just the bytes read.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool appears(const fs::path& path) {
  for (int i = 0; i < 400; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool becomesEmpty(const fs::path& folder) {
  // 1200 looks 50 ms apart make the 60 s. is_empty throws when the folder does not exist, so it
  // must be there throughout.
  for (int i = 0; i < 1200; ++i) {
    if (fs::is_empty(folder)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace launcher_test
