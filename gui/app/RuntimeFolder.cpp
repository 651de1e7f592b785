/*
 * Picks the runtime folder by trying the environment's first and the cache folder second,
 * accepting either only if isPrivateFolder confirms it.
 */
#include "gui/app/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/UserFolders.h"
#include "platform/files/MissingFolders.h"

namespace qrn::gui {
namespace {

bool isPrivateFolder(const QByteArray& path) {
  // lstat looks at a link itself, so a link to a good folder fails S_ISDIR. The mask keeps the
  // setuid, setgid and sticky bits, so 01700 is refused as well as 0755.
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

}  // namespace

QString privateRuntimeFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/') && isPrivateFolder(runtime)) return QFile::decodeName(runtime);
  const std::string folder = userCacheFolder() + "/qrnse-runtime";
  int error = 0;
  if (!makeMissingFolders(folder, 0700, error)) return {};
  const QByteArray native = QByteArray::fromStdString(folder);
  return isPrivateFolder(native) ? QFile::decodeName(native) : QString();
}

}  // namespace qrn::gui
