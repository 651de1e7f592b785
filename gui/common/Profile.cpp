#include "gui/common/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {
namespace {

const QString kRecentFileGroup = QStringLiteral("Recent File List");

QString recentFileKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

bool samePath(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

}  // namespace

Profile::Profile() : settings_(loadString(IDS_REGISTRY_KEY), loadString(IDS_APP_NAME)) {}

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

void Profile::keepFilePrivate() {
  const QString path = settings_.fileName();
  QDir().mkpath(QFileInfo(path).path());
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;  // the write itself reports a profile it cannot write
  struct stat info {};
  if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0700);
  ::close(fd);
}

void Profile::write(const ProfileSettings& in, bool withServerSettings) {
  keepFilePrivate();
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
  keepFilePrivate();
  settings_.beginGroup(kRecentFileGroup);
  for (int i = 0; i < kRecentFileCount; ++i) {
    if (i < files.size())
      settings_.setValue(recentFileKey(i), files[i]);
    else
      settings_.remove(recentFileKey(i));
  }
  settings_.endGroup();
}

QSettings::Status Profile::sync() {
  settings_.sync();
  return settings_.status();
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
