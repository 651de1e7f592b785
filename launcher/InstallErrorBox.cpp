#include "launcher/InstallErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}
}  // namespace

bool DisplayAvailable() {
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string_view name = platform ? platform : "";
  return !name.starts_with("offscreen") && !name.starts_with("minimal");
}

void ShowInstallError(std::string_view text) {
  // Standard error gets the text even when a box follows: under sudo a display
  // may be named that root cannot reach, and Qt then ends the program.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kInstallErrorTitle.size()), kInstallErrorTitle.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  if (!DisplayAvailable()) return;
  int argc = 1;
  char name[] = "QrnWrapper";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QMessageBox box(QMessageBox::NoIcon,
                  QString::fromUtf8(kInstallErrorTitle.data(), kInstallErrorTitle.size()),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}
