#include "server/ini/tests/IniTestFolder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

IniTestFolder::IniTestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qrn-ini-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

IniTestFolder::~IniTestFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string IniTestFolder::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void IniTestFolder::Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
