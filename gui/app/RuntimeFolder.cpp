#include "gui/app/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace qrn::gui {
namespace {

bool isPrivateFolder(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

}  // namespace

QString privateRuntimeFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/') && isPrivateFolder(runtime)) return QFile::decodeName(runtime);
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty() || !QDir().mkpath(cache)) return {};
  const QString folder = cache + QStringLiteral("/qrnse-runtime");
  const QByteArray native = QFile::encodeName(folder);
  // The umask can only narrow the new folder; its own bits come back here.
  if (::mkdir(native.constData(), 0700) == 0) ::chmod(native.constData(), 0700);
  return isPrivateFolder(native) ? folder : QString();
}

}  // namespace qrn::gui
