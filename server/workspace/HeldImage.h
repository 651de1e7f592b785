#pragma once
// The flash image the create dialog's module question read, kept for the
// NewWorkspace that follows it, so that a create reads and tests the image
// once. It is taken only while the file is the one read: same path, device,
// inode, size and modification time.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "server/modules/FlexEngineAccess.h"

class HeldImage {
 public:
  // Keeps the image read from the path, if the file stood still while it was
  // read (`before` is its state taken before the read).
  void keep(const std::u16string& path, const std::optional<struct stat>& before, const ReleaseImage& image);
  // The image kept for this path while the file is unchanged; whatever was
  // kept is dropped either way.
  bool take(const std::u16string& path, ReleaseImage& image);
  void drop();

  // The file's state now; none when it cannot be asked.
  static std::optional<struct stat> stateOf(const std::u16string& path);

 private:
  std::u16string path_;
  std::optional<struct stat> state_;
  ReleaseImage image_;
};
