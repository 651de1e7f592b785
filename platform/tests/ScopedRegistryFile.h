#pragma once
// Points the registry at a fresh file of the running test, beside the one the
// test main chose, and back again when it goes out of scope.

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
    std::filesystem::remove(path_);
    setenv("QRN_REGISTRY_FILE", path_.c_str(), 1);
  }
  ~ScopedRegistryFile() { setenv("QRN_REGISTRY_FILE", original_.c_str(), 1); }
  ScopedRegistryFile(const ScopedRegistryFile&) = delete;
  ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::string original_;
  std::filesystem::path path_;
};
