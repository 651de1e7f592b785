#pragma once
// The user's profile: organisation "Tavix" (string 158), application the
// program's name (string 57344), the switches and default folders in group
// "Settings" (string 159), and the ten most recent workspaces.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace qrn::gui {

struct ProfileSettings {
  int warnAdvancedCmos = 1;
  int warnThermal = 1;
  QString biosDefaultDir;
  QString pellarDefaultDir;
  QString iniDefaultDir;
  QString jpegDefaultDir;
  QString workspaceDefaultDir;  // "IwpDefaultDir"
  QString reportDefaultDir;
};

class Profile {
 public:
  static constexpr int kRecentFileCount = 10;

  Profile();

  // "WarnAdvancedCMOS", with the current value as its default.
  void readWarnAdvancedCmos(ProfileSettings& settings);
  // The settings that need the server: "WarnThermal" (default 1), then the six
  // folders (default empty) in the order BIOS, update package, INI, JPEG,
  // workspace, report.
  void readServerSettings(ProfileSettings& settings);
  // "WarnAdvancedCMOS" always; with the server also "WarnThermal", then the
  // folders JPEG, BIOS, update package, INI, workspace, report.
  void write(const ProfileSettings& settings, bool withServerSettings);

  // Most recent first, at most ten, in the list's own group.
  QStringList readRecentFiles();
  void writeRecentFiles(const QStringList& files);

  // Makes what was written reach the file.
  QSettings::Status sync();

 private:
  // The file holds the recent workspaces' paths: it is made readable by its
  // owner only before anything is written, and the writes keep its mode.
  void keepFilePrivate();

  QSettings settings_;
};

// The recent-file list as the File menu keeps it.
class RecentFileList {
 public:
  explicit RecentFileList(QStringList files = {});
  const QStringList& files() const { return files_; }
  // Puts the path first (moving it when listed), dropping the oldest beyond ten.
  void add(const QString& path);
  void remove(const QString& path);

 private:
  QStringList files_;
};

}  // namespace qrn::gui
