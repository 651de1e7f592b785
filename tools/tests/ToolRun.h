#pragma once
// Runs one of the tools as a process, in a working folder of the test's, and
// keeps what it wrote to standard output and standard error.

#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

struct ToolRun {
  int exitCode = -1;  // 100 and up: ended by a signal
  std::string output;
  std::string errors;
};

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// `program` with `arguments`, started in `folder` with this process's environment.
ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder);

}  // namespace tools_test
