#pragma once
// TMPDIR at a folder of the test's own while the object lives, made if
// missing: what the code under test leaves in its temporary folder is then
// the test's to see.

#include <filesystem>

#include "testing/ScopedVariable.h"

namespace fixture {

class ScopedTemporaryFolder {
 public:
  explicit ScopedTemporaryFolder(const std::filesystem::path& folder) : tmpdir_("TMPDIR", folder.string()) {
    std::filesystem::create_directories(folder);
  }

 private:
  ScopedVariable tmpdir_;
};

}  // namespace fixture
