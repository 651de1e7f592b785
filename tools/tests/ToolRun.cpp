/*
 * Runs a program in a child process and collects its exit code and both output streams through two
 * files. The parent waits for the child to end before it reads those files, then deletes them.
 * ScratchFolder supplies a working folder whose lifetime is that of the object.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tools_test {
namespace {

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qrn-tool-XXXXXX").string();
  // mkdtemp fills in the pattern in place. On failure path_ stays empty, which the destructor
  // takes as nothing to remove.
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder) {
  // The captured text goes beside the working folder, so the folder holds only what the tool made.
  const std::filesystem::path output = folder.string() + ".out", errors = folder.string() + ".err";
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of `words`, which must not change until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Both files are opened before chdir, so a relative `folder` still resolves from the parent's
    // directory. The copies dup2 makes stay open across execv.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        ::chdir(folder.c_str()) != 0)
      _exit(127);
    ::execv(argv[0], argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ToolRun run;
  // A child killed by SIGKILL, signal 9, gives 109.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  run.output = contentOf(output);
  run.errors = contentOf(errors);
  std::filesystem::remove(output);
  std::filesystem::remove(errors);
  return run;
}

}  // namespace tools_test
