#include "gui/output/PackageScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qrn::gui {
namespace {

constexpr char kImageName[] = "BIO";

int openFolder(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes the files of a folder no live run holds, then the folder.
void removeAbandoned(int parent, const char* name) {
  const int folder = openFolder(parent, name);
  if (folder < 0) return;
  struct stat info {};
  if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid() || ::flock(folder, LOCK_EX | LOCK_NB) != 0) {
    ::close(folder);
    return;
  }
  if (DIR* entries = ::fdopendir(::dup(folder))) {
    while (const dirent* entry = ::readdir(entries))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        ::unlinkat(folder, entry->d_name, 0);
    ::closedir(entries);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
  ::close(folder);
}

void removeAbandonedIn(const std::string& temporaryFolder) {
  const int parent = ::open(temporaryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  if (DIR* entries = ::fdopendir(::dup(parent))) {
    while (const dirent* entry = ::readdir(entries))
      if (std::strncmp(entry->d_name, PackageScratch::kPrefix, std::strlen(PackageScratch::kPrefix)) == 0)
        removeAbandoned(parent, entry->d_name);
    ::closedir(entries);
  }
  ::close(parent);
}

}  // namespace

PackageScratch::PackageScratch() {
  const std::string temporaryFolder = QDir::tempPath().toStdString();
  removeAbandonedIn(temporaryFolder);
  // Another run's sweep may take a folder between its making and its lock: then make another.
  for (int attempt = 0; attempt < 3 && folder_ < 0; ++attempt) {
    std::string name = temporaryFolder + "/" + kPrefix + "XXXXXX";
    if (!::mkdtemp(name.data())) break;
    const int folder = openFolder(AT_FDCWD, name.c_str());
    struct stat info {};
    if (folder >= 0 && ::flock(folder, LOCK_EX) == 0 && ::fstat(folder, &info) == 0 && info.st_nlink > 0) {
      folder_ = folder;
      path_ = QString::fromStdString(name);
    } else if (folder >= 0) {
      ::close(folder);
    }
  }
  if (folder_ < 0) throw std::runtime_error("no folder for the package's image");
}

PackageScratch::~PackageScratch() {
  ::unlinkat(folder_, kImageName, 0);
  ::rmdir(path_.toStdString().c_str());
  ::close(folder_);
}

QString PackageScratch::imagePath() const { return path_ + QLatin1Char('/') + QLatin1String(kImageName); }

bool PackageScratch::removeImage() const { return ::unlinkat(folder_, kImageName, 0) == 0; }

}  // namespace qrn::gui
