#pragma once
// The user's profile: organisation "Tavix" (string 158), application the
// program's name (string 57344), the switches and default folders in group
// "Settings" (string 159), and the ten most recent workspaces. Its file is
// "<organisation>/<application>.conf" in the user's configuration folder
// (platform/UserFolders.h), as INI text (ProfileText.h).
//
// The file names the recent workspaces, so it is the owner's alone: it is
// written whole through the program's one write (FileReplacement.h), mode
// 0600 whatever the umask or an older file's mode, and what a killed save
// left beside it the next save removes. The folders it goes into are made
// 0700 when missing. A save keeps what another copy of the program saved
// meanwhile, but for the values this one changed.

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>

#include "gui/common/ProfileText.h"
#include "platform/files/FileFailure.h"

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

  // Makes what was written reach the file: nothing when it did, else the
  // file and the system's reason.
  std::optional<FileFailure> sync();

  QString fileName() const;

 private:
  // The value of "group/key": this profile's change, else the file's as read.
  std::optional<QString> value(const QString& group, const QString& key) const;
  int number(const QString& group, const QString& key, int otherwise) const;
  void set(const QString& group, const QString& key, const QString& text);
  void remove(const QString& group, const QString& key);

  std::string file_;  // native
  ProfileValues values_;
  // What this profile changed: a value, or nothing for a value removed.
  std::map<std::u16string, std::optional<std::u16string>> changes_;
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
