// Seeds of the INI reader's fuzz target: files as the writer makes them, and
// the hand-edited forms a user's file may take.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "server/ini/QuarnexParser.h"
#include "testing/TempFile.h"
#include "testing/builders/FuzzSeeds.h"

namespace {

// A file started afresh by the writer (with its header) and given these values.
std::string writtenFile() {
  const fixture::TempFile file({}, "seed.ini");
  const std::string path = file.path().string();
  CQuarnexParser parser;
  int status = 0;
  bool ok = parser.OpenIniFile(path.c_str(), &status);
  ok = ok && parser.SetIntValue("Config.Info", "Count", 2, &status);
  ok = ok && parser.SetStringValue("S", "k", "value text", &status);
  ok = ok && parser.SetIntValue("S", "n", -42, &status);
  ok = ok && parser.SetBoolValue("S", "b", true, &status);
  ok = ok && parser.SetStringValue("S", "p", "$PROMPT$,Enter the asset tag", &status);
  ok = ok && parser.WriteIniFile(&status);
  if (!ok) throw std::runtime_error("the INI writer failed with status " + std::to_string(status));
  std::ifstream in(file.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kHandEdited =
    "; comment line\n"
    "[Config.Info]\n"
    "Count = 0x10\n"
    "\n"
    "[S]\n"
    "k=\"quoted\" ; trailing comment\n"
    "n=2147483648\n"
    "b=False\n"
    "p=$PROMPT\n"
    "no equals sign\n"
    "[S]\n"
    "k=duplicate section\n"
    "[Empty]\n"
    "[Unclosed\n";

}  // namespace

int main(int argc, char** argv) {
  return fixture::runFuzzSeeds(argc, argv, [](fixture::FuzzSeeds& seeds) {
    seeds.add("ini_read_fuzz", "written.ini", writtenFile());
    seeds.add("ini_read_fuzz", "hand_edited_lf.ini", kHandEdited);
    std::string crlf;
    for (const char* c = kHandEdited; *c; ++c) crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    seeds.add("ini_read_fuzz", "hand_edited_crlf.ini", crlf);
  });
}
