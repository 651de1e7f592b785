/*
 * Finds the files a media run copies and picks the folder it writes to. The file lookups end in
 * existingFile, which returns the path that findFileNoCase found rather than the text it was
 * given. Folder and name are joined as plain text, so withTrailingSeparator runs before the two
 * meet. Nothing is kept between calls.
 */
#include "gui/output/media/MediaTools.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "gui/common/ProductKey.h"
#include "gui/output/media/FileLookup.h"
#include "platform/files/NativePath.h"
#include "productkey/ProductKey.h"

namespace qrn::gui {
namespace {

// Large enough for any path: the value is taken whole.
constexpr unsigned kWholeDosLocationBytes = 64 * 1024;

std::filesystem::path nativeOf(const QString& path) {
  return nativePath(std::string_view(path.toStdString()));
}

QString fromNative(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::optional<QString> firstVolumeUnder(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) return std::nullopt;
  // Sorting by name makes the same volume win on each call while the mounts stay the same.
  QStringList volumes = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
  if (volumes.isEmpty()) return std::nullopt;
  return dir.absoluteFilePath(volumes.front());
}

}  // namespace

std::optional<QString> dosToolFromProductKey() {
  const QString location = ProductKey::readText(kDosLocationValue, kWholeDosLocationBytes);
  // An empty location has to stop here: withTrailingSeparator would turn it into "/" and the
  // search would run in the root folder.
  if (location.isEmpty()) return std::nullopt;
  return dosToolIn(location);
}

std::optional<QString> dosToolIn(const QString& folder) {
  return existingFileIn(folder, QString::fromLatin1(kDosToolName));
}

QString flashUtilityNameIn(const QString& folder, bool modulesRelease) {
  const QString flexName = QString::fromLatin1(kFlexFlashUtilityName);
  if (modulesRelease && existingFileIn(folder, flexName)) return flexName;
  // This name is returned without a look at the disk, so it does not prove that the file exists.
  return QString::fromLatin1(kFlashUtilityName);
}

std::optional<QString> existingFileIn(const QString& folder, const QString& name) {
  return existingFile(withTrailingSeparator(folder) + name);
}

std::optional<QString> existingFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const auto found = findFileNoCase(nativeOf(path));
  if (!found) return std::nullopt;
  return fromNative(*found);
}

QString defaultMediaDestination() {
  const char* user = std::getenv("USER");
  if (user && *user) {
    const QString name = QString::fromLocal8Bit(user);
    for (const QString& base : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
      if (auto volume = firstVolumeUnder(base + name)) return withTrailingSeparator(*volume);
    }
  }
  return withTrailingSeparator(QDir::homePath());
}

QString folderOf(const QString& path) {
  // lastIndexOf gives -1 for an absent separator, so the maximum is the later of the two. In
  // "a/b\c.exe" they stand at 1 and 3, which gives "a/b\".
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return cut < 0 ? QString() : path.left(cut + 1);
}

QString fileNameOf(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  // Without a separator cut is -1 and mid(0) returns the whole text.
  return path.mid(cut + 1);
}

QString withTrailingSeparator(const QString& folder) {
  if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder;
  return folder + u'/';
}

}  // namespace qrn::gui
