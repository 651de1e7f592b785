#pragma once
// What the media run asks of the destination: whether it can be written to
// now, and how much room its volume has. The program looks at the folder
// itself; tests put in media that are missing, unformatted or full.

#include <QString>
#include <cstdint>
#include <optional>

namespace qrn::gui {

enum class MediaState {
  Ready,         // the folder can be listed
  NotReady,      // no medium or no such folder (ENOENT, ENOMEDIUM, ENOTDIR)
  Unrecognized,  // a medium without a file system
  Failed,        // any other failure of the check
};

struct MediaCheck {
  MediaState state = MediaState::Ready;
  int error = 0;  // the errno value behind a state other than Ready
};

struct MediaSpace {
  std::uint64_t freeBytes = 0;
  std::uint64_t totalBytes = 0;
};

class MediaProbe {
 public:
  virtual ~MediaProbe() = default;
  virtual MediaCheck check(const QString& folder) = 0;
  // None when the volume cannot be asked.
  virtual std::optional<MediaSpace> space(const QString& folder) = 0;
};

// opendir and statvfs on the folder.
class PosixMediaProbe : public MediaProbe {
 public:
  MediaCheck check(const QString& folder) override;
  std::optional<MediaSpace> space(const QString& folder) override;
};

}  // namespace qrn::gui
