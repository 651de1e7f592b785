// qrn-app-icon: writes the program's icon as a PNG file, `size` pixels square,
// for the desktop's icon theme (the installer puts it where the desktop looks).
//   qrn-app-icon <file.png> <size>

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gui/common/ApplicationIcon.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const long size = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc != 3 || *end != '\0' || size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: qrn-app-icon <file.png> <size from 16 to 1024>\n");
    return 2;
  }
  const std::filesystem::path file(argv[1]);
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error ||
      !qrn::gui::applicationIconImage(static_cast<int>(size)).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "qrn-app-icon: cannot write %s\n", argv[1]);
    return 3;
  }
  return 0;
}
