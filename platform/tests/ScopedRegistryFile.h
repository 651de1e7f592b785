#pragma once
// Points the registry at fresh files of the running test (the user's and the
// system's), beside the ones the test main chose, and back again when it goes
// out of scope.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ScopedRegistryFile {
 public:
  ScopedRegistryFile() {
    const char* original = std::getenv("QRN_REGISTRY_FILE");
    original_ = original ? original : (std::filesystem::temp_directory_path() / "qrn-registry").string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "registry";
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::path(original_).parent_path() / "registry-tests" / (name + ".qreg");
    std::filesystem::create_directories(path_.parent_path());
    systemPath_ = std::filesystem::path(path_).replace_extension(".system.qreg");
    std::filesystem::remove(path_);
    std::filesystem::remove(systemPath_);
    const char* originalSystem = std::getenv("QRN_SYSTEM_REGISTRY_FILE");
    originalSystem_ = originalSystem ? originalSystem : "";
    setenv("QRN_REGISTRY_FILE", path_.c_str(), 1);
    setenv("QRN_SYSTEM_REGISTRY_FILE", systemPath_.c_str(), 1);
  }
  ~ScopedRegistryFile() {
    setenv("QRN_REGISTRY_FILE", original_.c_str(), 1);
    setenv("QRN_SYSTEM_REGISTRY_FILE", originalSystem_.c_str(), 1);
  }
  ScopedRegistryFile(const ScopedRegistryFile&) = delete;
  ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& systemPath() const { return systemPath_; }

 private:
  std::string original_;
  std::string originalSystem_;
  std::filesystem::path path_;
  std::filesystem::path systemPath_;
};
