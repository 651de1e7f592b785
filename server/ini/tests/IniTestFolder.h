#pragma once
// A fresh temporary folder per test, with whole-file helpers.

#include <filesystem>
#include <string>

class IniTestFolder {
 public:
  IniTestFolder();
  ~IniTestFolder();
  IniTestFolder(const IniTestFolder&) = delete;
  IniTestFolder& operator=(const IniTestFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The 8-bit path of a file in the folder, as the parser takes it.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  static std::string Read(const std::string& path);
  static void Write(const std::string& path, const std::string& bytes);

 private:
  std::filesystem::path path_;
};
