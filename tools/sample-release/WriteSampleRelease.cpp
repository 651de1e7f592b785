// qrn-sample-release: writes the bundled sample release, QSMB0412.qrn and
// QSMB0412.bio, into a folder.
//   qrn-sample-release <folder>

#include <cstdio>
#include <exception>

#include "testing/builders/SampleRelease.h"
#include "tools/common/CommandLine.h"

int main(int argc, char** argv) {
  const ToolSyntax syntax{"qrn-sample-release", "<folder>", {}, 1, 1};
  ToolArguments arguments;
  // The condition asks whether a code is present, not whether it is nonzero, so the 0 after help
  // also ends the program. Past it, exactly one operand exists.
  if (const auto exitCode = readToolArguments(argc, argv, syntax, arguments)) return *exitCode;
  const std::string& folder = arguments.operands[0];
  try {
    fixture::writeSampleRelease(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrn-sample-release: %s\n", e.what());
    // Kept apart from 2, which means a refused command line.
    return 3;
  }
  std::printf("wrote %s/%s.qrn and .bio\n", folder.c_str(), fixture::kSampleReleaseName);
  return 0;
}
