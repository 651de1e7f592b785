#include "testing/TempFile.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/TextCodec.h"

namespace fixture {

TempFile::TempFile(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qrn-fixture-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  folder_ = pattern;
  path_ = folder_ / name;
  rewrite(bytes);
  wide_ = utf8ToUtf16(path_.string());
}

void TempFile::rewrite(const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace fixture
