#pragma once
// A private folder in a temporary folder: "<prefix>XXXXXX" made by mkdtemp
// (0700 whatever the umask, so no other user can take a name in it), held
// under an exclusive flock on its own descriptor for as long as its maker
// lives, or a program it starts that inherits the descriptor. A folder of that
// prefix that nobody holds was left by a maker that died, and
// removeAbandonedFolders takes it away with its files. Only the user's own
// folders are touched, never through a link.

#include <optional>
#include <string>
#include <string_view>

class HeldFolder {
 public:
  enum class OnExec { Close, Inherit };

  // A new held folder in `parent`; nothing when none can be made.
  static std::optional<HeldFolder> Create(const std::string& parent, std::string_view prefix,
                                          OnExec onExec = OnExec::Close);

  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&&) = delete;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  // Ends this process's hold; the folder stays.
  ~HeldFolder();

  const std::string& path() const { return path_; }
  // The folder's descriptor, for calls relative to it.
  int fd() const { return fd_; }

  // Removes the files in the folder, then the folder.
  void remove();

 private:
  HeldFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
};

// Removes this user's folders "<prefix>XXXXXX" in `parent` that nobody holds
// (the sweep of LeftoverSweep.h).
void removeAbandonedFolders(const std::string& parent, std::string_view prefix);
