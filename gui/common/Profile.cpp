#include "gui/common/Profile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <cerrno>
#include <string>

#include "gui/common/ProfileText.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/UserFolders.h"
#include "platform/files/MissingFolders.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace qrn::gui {
namespace {

// Why the last write of the profile's text failed (an errno value), for its box.
thread_local int lastWriteError = 0;

bool readProfile(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  for (const auto& [key, value] : readProfileText(std::string_view(bytes.constData(), bytes.size())))
    map.insert(QString::fromStdU16String(key), QString::fromStdU16String(value));
  return true;
}

// `device` is the temporary that QSettings renames over the file once this
// has written it.
bool writeProfile(QIODevice& device, const QSettings::SettingsMap& map) {
  const auto* file = qobject_cast<QFileDevice*>(&device);
  const int fd = file ? file->handle() : -1;
  if (fd < 0) {
    lastWriteError = EBADF;
    return false;
  }
  if (::fchmod(fd, 0600) != 0 && !isModeUnsupportedError(errno)) {
    lastWriteError = errno;
    return false;
  }
  ProfileValues values;
  for (auto entry = map.begin(); entry != map.end(); ++entry)
    if (entry.value().canConvert<QString>())
      values.emplace(entry.key().toStdU16String(), entry.value().toString().toStdU16String());
  const std::string text = profileText(values);
  if (!writeFully(fd, text.data(), text.size())) {
    lastWriteError = errno;
    return false;
  }
  return true;
}

QSettings::Format profileFormat() {
  static const QSettings::Format format =
      QSettings::registerFormat(QStringLiteral("conf"), readProfile, writeProfile);
  return format;
}

QString profileFilePath() {
  return QFile::decodeName(QByteArray::fromStdString(userConfigFolder())) + QLatin1Char('/') +
         loadString(IDS_REGISTRY_KEY) + QLatin1Char('/') + loadString(IDS_APP_NAME) + QStringLiteral(".conf");
}

std::string nativeOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

const QString kRecentFileGroup = QStringLiteral("Recent File List");

QString recentFileKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

bool samePath(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

}  // namespace

Profile::Profile() : settings_(profileFilePath(), profileFormat()) {}

void Profile::readWarnAdvancedCmos(ProfileSettings& out) {
  settings_.beginGroup(loadString(IDS_SETTINGS_SECTION));
  out.warnAdvancedCmos = settings_.value(loadString(IDS_WARN_ADVANCED_CMOS), out.warnAdvancedCmos).toInt();
  settings_.endGroup();
}

void Profile::readServerSettings(ProfileSettings& out) {
  settings_.beginGroup(loadString(IDS_SETTINGS_SECTION));
  out.warnThermal = settings_.value(loadString(IDS_WARN_THERMAL), 1).toInt();
  const auto folder = [this](int key) { return settings_.value(loadString(key), QString()).toString(); };
  out.biosDefaultDir = folder(IDS_BIOS_DEFAULT_DIR);
  out.pellarDefaultDir = folder(IDS_PELLAR_DEFAULT_DIR);
  out.iniDefaultDir = folder(IDS_INI_DEFAULT_DIR);
  out.jpegDefaultDir = folder(IDS_JPEG_DEFAULT_DIR);
  out.workspaceDefaultDir = folder(IDS_IWP_DEFAULT_DIR);
  out.reportDefaultDir = folder(IDS_REPORT_DEFAULT_DIR);
  settings_.endGroup();
}

bool Profile::makeFolder() {
  // Made here, 0700, before QSettings would make it under the umask; without
  // it nothing is written, so QSettings does not try.
  const std::string file = nativeOf(fileName());
  int error = 0;
  if (!makeMissingFolders(folderOfNativePath(file), 0700, error)) folderFailure_ = FileFailure{file, error};
  return !folderFailure_;
}

void Profile::write(const ProfileSettings& in, bool withServerSettings) {
  if (!makeFolder()) return;
  settings_.beginGroup(loadString(IDS_SETTINGS_SECTION));
  settings_.setValue(loadString(IDS_WARN_ADVANCED_CMOS), in.warnAdvancedCmos);
  if (withServerSettings) {
    settings_.setValue(loadString(IDS_WARN_THERMAL), in.warnThermal);
    settings_.setValue(loadString(IDS_JPEG_DEFAULT_DIR), in.jpegDefaultDir);
    settings_.setValue(loadString(IDS_BIOS_DEFAULT_DIR), in.biosDefaultDir);
    settings_.setValue(loadString(IDS_PELLAR_DEFAULT_DIR), in.pellarDefaultDir);
    settings_.setValue(loadString(IDS_INI_DEFAULT_DIR), in.iniDefaultDir);
    settings_.setValue(loadString(IDS_IWP_DEFAULT_DIR), in.workspaceDefaultDir);
    settings_.setValue(loadString(IDS_REPORT_DEFAULT_DIR), in.reportDefaultDir);
  }
  settings_.endGroup();
}

QStringList Profile::readRecentFiles() {
  QStringList files;
  settings_.beginGroup(kRecentFileGroup);
  for (int i = 0; i < kRecentFileCount; ++i) {
    const QString path = settings_.value(recentFileKey(i)).toString();
    if (!path.isEmpty()) files.append(path);
  }
  settings_.endGroup();
  return files;
}

void Profile::writeRecentFiles(const QStringList& files) {
  if (!makeFolder()) return;
  settings_.beginGroup(kRecentFileGroup);
  for (int i = 0; i < kRecentFileCount; ++i) {
    if (i < files.size())
      settings_.setValue(recentFileKey(i), files[i]);
    else
      settings_.remove(recentFileKey(i));
  }
  settings_.endGroup();
}

std::optional<FileFailure> Profile::sync() {
  if (folderFailure_) return folderFailure_;
  lastWriteError = 0;
  settings_.sync();
  if (settings_.status() == QSettings::NoError) return std::nullopt;
  // QSettings tells no reason: the writer's own, else why the file may not be written.
  const std::string file = nativeOf(fileName());
  int error = lastWriteError;
  if (error == 0) error = fileWriteRefusal(file);
  return FileFailure{file, error != 0 ? error : EIO};
}

RecentFileList::RecentFileList(QStringList files) : files_(std::move(files)) {
  while (files_.size() > Profile::kRecentFileCount) files_.removeLast();
}

void RecentFileList::add(const QString& path) {
  remove(path);
  files_.prepend(path);
  while (files_.size() > Profile::kRecentFileCount) files_.removeLast();
}

void RecentFileList::remove(const QString& path) {
  files_.removeIf([&path](const QString& listed) { return samePath(listed, path); });
}

}  // namespace qrn::gui
