// qrn-swap-folders: swaps two entries of one file system in a single step, so
// that each name holds one of the two whole at every instant. The installer
// makes a new tree current with it, and puts the earlier one back.
//   qrn-swap-folders <path> <path>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qrn-swap-folders <path> <path>\n");
    return 2;
  }
  if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
    std::fprintf(stderr, "qrn-swap-folders: cannot swap %s and %s: %s\n", argv[1], argv[2],
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
