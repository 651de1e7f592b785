// qrn-app-icon: writes the program's icon as a PNG file, `size` pixels square,
// for the desktop's icon theme (the installer puts it where the desktop looks).
//   qrn-app-icon <file.png> <size>

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gui/common/ApplicationIcon.h"
#include "tools/common/CommandLine.h"

int main(int argc, char** argv) {
  const ToolSyntax syntax{"qrn-app-icon", "<file.png> <size from 16 to 1024>", {}, 2, 2};
  ToolArguments arguments;
  if (const auto exitCode = readToolArguments(argc, argv, syntax, arguments)) return *exitCode;
  const std::string& name = arguments.operands[0];
  char* end = nullptr;
  const long size = std::strtol(arguments.operands[1].c_str(), &end, 10);
  if (*end != '\0' || size < 16 || size > 1024)
    return refuseToolArguments(syntax, "no size from 16 to 1024: " + arguments.operands[1]);
  const std::filesystem::path file(name);
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error || !qrn::gui::applicationIconImage(static_cast<int>(size))
                    .save(QString::fromLocal8Bit(name.c_str()), "PNG")) {
    std::fprintf(stderr, "qrn-app-icon: cannot write %s\n", name.c_str());
    return 3;
  }
  return 0;
}
