// Any bytes as an INI file: reading, looking up, setting and writing must hold.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "server/ini/QuarnexParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qrn-ini-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  const std::string in = folder + "/in.ini";
  const std::string out = folder + "/out.ini";
  if (std::FILE* file = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  CQuarnexParser parser;
  int status = 0;
  char buffer[64];
  if (parser.OpenOrCreateIniFile(in.c_str(), false, &status)) {
    parser.GetStringValue("S", "k", buffer, sizeof buffer, &status, "d");
    parser.SetStringValue("S", "k", "v", &status);
    parser.WriteIniFile(&status, out.c_str());
  }
  return 0;
}
