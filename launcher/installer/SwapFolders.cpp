// qrn-swap-folders: swaps two entries of one file system in a single step, so
// that each name holds one of the two whole at every instant. The installer
// makes a new tree current with it, and puts the earlier one back.
//   qrn-swap-folders <path> <path>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/CommandLine.h"

int main(int argc, char** argv) {
  const ToolSyntax syntax{"qrn-swap-folders", "<path> <path>", {}, 2, 2};
  ToolArguments arguments;
  if (const auto exitCode = readToolArguments(argc, argv, syntax, arguments)) return *exitCode;
  const char* first = arguments.operands[0].c_str();
  const char* second = arguments.operands[1].c_str();
  if (renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) != 0) {
    std::fprintf(stderr, "qrn-swap-folders: cannot swap %s and %s: %s\n", first, second,
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
