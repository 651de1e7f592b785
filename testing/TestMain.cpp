// Test entry point: every test program gets fresh temporary registry files (the
// user's and the system's) and home folder, so tests never read or write the
// user's own settings or what is installed on the machine. Its tests share
// them and the process, so a test must leave the environment as it found it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/EnvironmentCheck.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "qrn-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 2;
  const fs::path root(pattern);
  fs::create_directories(root / "home");
  setenv("QRN_REGISTRY_FILE", (root / "registry.qreg").c_str(), 1);
  setenv("QRN_SYSTEM_REGISTRY_FILE", (root / "system-registry.qreg").c_str(), 1);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new fixture::EnvironmentCheck);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return result;
}
