// qrn-flash-release: writes a test release as a .qrn + .bio pair of the same
// name into a folder, from the fixture builders.
//   qrn-flash-release <folder> <name> [logo|second|nologo|plain|novars]

#include <cstdio>
#include <exception>
#include <string>

#include "testing/builders/FlashReleases.h"
#include "tools/common/CommandLine.h"

int main(int argc, char** argv) {
  const ToolSyntax syntax{"qrn-flash-release", "<folder> <name> [logo|second|nologo|plain|novars]", {}, 2, 3};
  ToolArguments arguments;
  if (const auto exitCode = readToolArguments(argc, argv, syntax, arguments)) return *exitCode;
  const std::string& folder = arguments.operands[0];
  const std::string& name = arguments.operands[1];
  const std::string kind = arguments.operands.size() == 3 ? arguments.operands[2] : "logo";
  const auto image = fixture::flashReleaseByName(kind);
  if (image.empty()) return refuseToolArguments(syntax, "no release \"" + kind + "\"");
  try {
    fixture::writeFlashReleasePair(folder, name, image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrn-flash-release: %s\n", e.what());
    return 3;
  }
  std::printf("wrote %s/%s.qrn and %s.bio (%s)\n", folder.c_str(), name.c_str(), name.c_str(), kind.c_str());
  return 0;
}
