// Test entry point: every test program gets fresh temporary registry files (the
// user's and the system's) and home folder, so tests never read or write the
// user's own settings or what is installed on the machine. Its tests share
// them and the process, so a test must leave the environment as it found it,
// and may not end the process: a run that ends early, or runs no test, fails.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/CompleteRunCheck.h"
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
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new fixture::EnvironmentCheck);
  auto* const completeRun = new fixture::CompleteRunCheck;
  listeners.Append(completeRun);
  const int result = RUN_ALL_TESTS() != 0 || !completeRun->passed() ? 1 : 0;
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return result;
}
