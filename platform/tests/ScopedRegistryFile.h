#pragma once
// Points the registry at fresh files of the running test (the user's and the
// system's), beside the ones the test main chose, and back again when it goes
// out of scope.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/ScopedVariable.h"

class ScopedRegistryFile {
 public:
  ScopedRegistryFile()
      : path_(pathForTest()),
        systemPath_(std::filesystem::path(path_).replace_extension(".system.qreg")),
        user_("QRN_REGISTRY_FILE", path_.string()),
        system_("QRN_SYSTEM_REGISTRY_FILE", systemPath_.string()) {}
  ScopedRegistryFile(const ScopedRegistryFile&) = delete;
  ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& systemPath() const { return systemPath_; }

 private:
  // <folder of the test main's registry file>/registry-tests/<suite>.<test>.qreg, none there yet.
  static std::filesystem::path pathForTest() {
    const char* original = std::getenv("QRN_REGISTRY_FILE");
    const std::filesystem::path folder =
        std::filesystem::path(original ? original
                                       : (std::filesystem::temp_directory_path() / "qrn-registry").string())
            .parent_path() /
        "registry-tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "registry";
    for (char& c : name)
      if (c == '/') c = '_';
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".qreg");
    std::filesystem::remove(path);
    std::filesystem::remove(std::filesystem::path(path).replace_extension(".system.qreg"));
    return path;
  }

  std::filesystem::path path_;
  std::filesystem::path systemPath_;
  fixture::ScopedVariable user_;
  fixture::ScopedVariable system_;
};
