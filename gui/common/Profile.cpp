/*
 * Holds the user's settings in two layers: the values read from the file at construction, and the
 * changes made since, which lookups consult first. Setting or removing a value only records a
 * change in memory; sync() reads the file again, lays the changes over it and replaces the file.
 * Until that succeeds the changes stay pending. RecentFileList is a plain list in memory, joined
 * to the profile only through readRecentFiles and writeRecentFiles.
 */
#include "gui/common/Profile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>
#include <vector>

#include "gui/common/ProfileText.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/UserFolders.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/MissingFolders.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace qrn::gui {
namespace {

// A profile is a few hundred bytes; a file much larger is none of ours.
constexpr std::uint64_t kProfileSizeLimit = 1u << 20;

std::string profileFilePath() {
  const QString name =
      loadString(IDS_REGISTRY_KEY) + QLatin1Char('/') + loadString(IDS_APP_NAME) + QStringLiteral(".conf");
  return userConfigFolder() + "/" + QFile::encodeName(name).toStdString();
}

// The file's values; none when it is missing. False with `error` when it
// is there and cannot be read.
bool readProfileFile(const std::string& file, ProfileValues& values, int& error) {
  std::vector<BYTE> bytes;
  values.clear();
  // A missing file counts as success with no values, so a first save starts from nothing. Any
  // other failure makes sync() stop before it replaces a file whose contents it could not merge.
  if (!readWholeFile(file, bytes, error, kProfileSizeLimit)) return error == ENOENT;
  values = readProfileText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

std::u16string keyOf(const QString& group, const QString& key) {
  return (group + '/' + key).toStdU16String();
}

const QString kRecentFileGroup = QStringLiteral("Recent File List");

// The stored names count from 1: index 0 is "File1", index 9 is "File10".
QString recentFileKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

// Compares text only, without asking the file system: "/a/./b" equals "/a/b", but a symbolic link
// and its target stay different.
bool samePath(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

}  // namespace

Profile::Profile() : file_(profileFilePath()) {
  int error = 0;
  readProfileFile(file_, values_, error);  // one that cannot be read gives the defaults
}

QString Profile::fileName() const { return QFile::decodeName(QByteArray::fromStdString(file_)); }

std::optional<QString> Profile::value(const QString& group, const QString& key) const {
  const std::u16string name = keyOf(group, key);
  if (const auto changed = changes_.find(name); changed != changes_.end()) {
    // A recorded removal must end the search here, or the value last read from the file would show
    // again.
    if (!changed->second) return std::nullopt;
    return QString::fromStdU16String(*changed->second);
  }
  if (const auto read = values_.find(name); read != values_.end())
    return QString::fromStdU16String(read->second);
  return std::nullopt;
}

int Profile::number(const QString& group, const QString& key, int otherwise) const {
  const std::optional<QString> text = value(group, key);
  // `otherwise` serves only a missing value; text that is not a number gives 0.
  return text ? text->toInt() : otherwise;
}

void Profile::set(const QString& group, const QString& key, const QString& text) {
  changes_[keyOf(group, key)] = text.toStdU16String();
}

// The empty entry has to stay in changes_ until sync() erases the key from the file's values;
// dropping it would merely undo an earlier change.
void Profile::remove(const QString& group, const QString& key) { changes_[keyOf(group, key)] = std::nullopt; }

void Profile::readWarnAdvancedCmos(ProfileSettings& out) {
  out.warnAdvancedCmos =
      number(loadString(IDS_SETTINGS_SECTION), loadString(IDS_WARN_ADVANCED_CMOS), out.warnAdvancedCmos);
}

void Profile::readServerSettings(ProfileSettings& out) {
  const QString group = loadString(IDS_SETTINGS_SECTION);
  out.warnThermal = number(group, loadString(IDS_WARN_THERMAL), 1);
  const auto folder = [&](int key) { return value(group, loadString(key)).value_or(QString()); };
  out.biosDefaultDir = folder(IDS_BIOS_DEFAULT_DIR);
  out.pellarDefaultDir = folder(IDS_PELLAR_DEFAULT_DIR);
  out.iniDefaultDir = folder(IDS_INI_DEFAULT_DIR);
  out.jpegDefaultDir = folder(IDS_JPEG_DEFAULT_DIR);
  out.workspaceDefaultDir = folder(IDS_IWP_DEFAULT_DIR);
  out.reportDefaultDir = folder(IDS_REPORT_DEFAULT_DIR);
}

void Profile::write(const ProfileSettings& in, bool withServerSettings) {
  const QString group = loadString(IDS_SETTINGS_SECTION);
  set(group, loadString(IDS_WARN_ADVANCED_CMOS), QString::number(in.warnAdvancedCmos));
  // Without the server the other settings are not recorded as changes, so the file keeps what it
  // has for them.
  if (!withServerSettings) return;
  set(group, loadString(IDS_WARN_THERMAL), QString::number(in.warnThermal));
  set(group, loadString(IDS_JPEG_DEFAULT_DIR), in.jpegDefaultDir);
  set(group, loadString(IDS_BIOS_DEFAULT_DIR), in.biosDefaultDir);
  set(group, loadString(IDS_PELLAR_DEFAULT_DIR), in.pellarDefaultDir);
  set(group, loadString(IDS_INI_DEFAULT_DIR), in.iniDefaultDir);
  set(group, loadString(IDS_IWP_DEFAULT_DIR), in.workspaceDefaultDir);
  set(group, loadString(IDS_REPORT_DEFAULT_DIR), in.reportDefaultDir);
}

QStringList Profile::readRecentFiles() {
  QStringList files;
  for (int i = 0; i < kRecentFileCount; ++i) {
    const QString path = value(kRecentFileGroup, recentFileKey(i)).value_or(QString());
    // Gaps close up: with only File1 and File3 stored, the list has two entries.
    if (!path.isEmpty()) files.append(path);
  }
  return files;
}

void Profile::writeRecentFiles(const QStringList& files) {
  // Goes over all ten slots, not just the list's: with three files, File4 to File10 are removed,
  // or older entries would come back at the next read.
  for (int i = 0; i < kRecentFileCount; ++i) {
    if (i < files.size())
      set(kRecentFileGroup, recentFileKey(i), files[i]);
    else
      remove(kRecentFileGroup, recentFileKey(i));
  }
}

std::optional<FileFailure> Profile::sync() {
  if (changes_.empty()) return std::nullopt;
  // What another copy of the program saved meanwhile stays, but for what this
  // one changed.
  int error = 0;
  ProfileValues current;
  if (!readProfileFile(file_, current, error)) return FileFailure{file_, error};
  for (const auto& [key, text] : changes_) {
    if (text)
      current[key] = *text;
    else
      current.erase(key);
  }
  if (!makeMissingFolders(folderOfNativePath(file_), 0700, error)) return FileFailure{file_, error};
  if (!replacePrivateFile(file_, profileText(current), error)) {
    // A failure noted by the file layer is preferred, as it carries its own details; otherwise the
    // profile's path and `error` are reported.
    std::optional<FileFailure> noted = takeFileFailure();
    return noted ? noted : FileFailure{file_, error};
  }
  // Only after the file is replaced do the merged values become the read layer. Every failure
  // above returns with changes_ intact, so a later sync() tries them again.
  values_ = std::move(current);
  changes_.clear();
  return std::nullopt;
}

RecentFileList::RecentFileList(QStringList files) : files_(std::move(files)) {
  while (files_.size() > Profile::kRecentFileCount) files_.removeLast();
}

// Removing first keeps a path from being listed twice and frees its place before the cut: adding a
// listed path again to a full list of ten drops nothing.
void RecentFileList::add(const QString& path) {
  remove(path);
  files_.prepend(path);
  while (files_.size() > Profile::kRecentFileCount) files_.removeLast();
}

void RecentFileList::remove(const QString& path) {
  files_.removeIf([&path](const QString& listed) { return samePath(listed, path); });
}

}  // namespace qrn::gui
