/*
 * Asks the system about a folder through opendir and statvfs and turns their failures into a
 * MediaState or an empty optional.
 */
#include <dirent.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "gui/output/media/MediaProbe.h"
#include "platform/files/NativePath.h"

namespace qrn::gui {

MediaCheck PosixMediaProbe::check(const QString& folder) {
  const std::string path = nativePath(std::string_view(folder.toStdString()));
  DIR* listing = opendir(path.c_str());
  if (listing) {
    // Opening is the whole test: no entry is read, and the handle is closed at once so that it
    // does not keep the volume busy.
    closedir(listing);
    return {};
  }
  const int error = errno;
  switch (error) {
    case ENOENT:
    case ENOMEDIUM:
    case ENOTDIR:
      return {MediaState::NotReady, error};
    default:
      // Linux reports no separate "unrecognised medium": an unreadable one is another failure.
      return {MediaState::Failed, error};
  }
}

std::optional<MediaSpace> PosixMediaProbe::space(const QString& folder) {
  struct statvfs volume {};
  const std::string path = nativePath(std::string_view(folder.toStdString()));
  if (statvfs(path.c_str(), &volume) != 0) return std::nullopt;
  // Block counts are in units of f_frsize, with f_bsize standing in when that is 0; 1000 free
  // blocks of 4096 give 4,096,000 bytes.
  const std::uint64_t unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
  return MediaSpace{static_cast<std::uint64_t>(volume.f_bfree) * unit,
                    static_cast<std::uint64_t>(volume.f_blocks) * unit};
}

}  // namespace qrn::gui
