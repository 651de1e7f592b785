#pragma once
// A file in a fresh temporary folder, removed with the object.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

class TempFile {
 public:
  explicit TempFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "release.qrn");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Puts `bytes` in the file in place of what it held.
  void rewrite(const std::vector<std::uint8_t>& bytes) const;

  const std::filesystem::path& path() const { return path_; }
  // The path as the platform's wide text.
  const std::u16string& wide() const { return wide_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::u16string wide_;
};

}  // namespace fixture
