/*
 * Holds at most one image with its file's state, and hands it back only while path, device, inode,
 * size and modification time all still match.
 */
#include "server/workspace/HeldImage.h"

#include "platform/files/NativePath.h"

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

std::optional<struct stat> HeldImage::stateOf(const std::u16string& path) {
  struct stat state {};
  if (path.empty() || ::stat(nativePath(path).c_str(), &state) != 0) return std::nullopt;
  return state;
}

void HeldImage::keep(const std::u16string& path, const std::optional<struct stat>& before,
                     const ReleaseImage& image) {
  drop();
  const std::optional<struct stat> after = stateOf(path);
  // A file that changed since before was taken, a failed stat or a null stream leaves nothing
  // held.
  if (!before || !after || !sameFile(*before, *after) || !image.bytes) return;
  path_ = path;
  state_ = after;
  image_ = image;
}

bool HeldImage::take(const std::u16string& path, ReleaseImage& image) {
  const std::optional<struct stat> now = state_ && path == path_ ? stateOf(path) : std::nullopt;
  // The stream may have been read already; rewinding lets the next reader start at the beginning.
  const bool same = now && sameFile(*state_, *now) && SUCCEEDED(rewindStream(image_.bytes));
  if (same) image = image_;
  // Runs on a mismatch too, so a held image is offered once.
  drop();
  return same;
}

void HeldImage::drop() {
  path_.clear();
  state_.reset();
  image_ = ReleaseImage{};
}
