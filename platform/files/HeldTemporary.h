#pragma once
// The program's temporary files. Each is created under a name no other user
// can guess or take first (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) that says
// whose it is, "<kind><uid>-<pid>-<random>", and is held under an exclusive
// flock for as long as it exists. So a temporary that no live process holds
// was left by a writer that died, and sweepTemporaries removes it: the next
// write into that folder leaves nothing behind of the one that was killed.

#include <string>
#include <string_view>

// What a temporary is for; each kind has its own name prefix.
enum class TemporaryKind {
  Replacement,  // ".qrn-save-...": the new content of a file, renamed over it when whole
  Storage,      // "qrn-storage-...": a compound file of no name, gone on its release
};

class HeldTemporary {
 public:
  HeldTemporary() = default;
  // Removes the file (unless it was renamed away) and ends the hold.
  ~HeldTemporary();
  HeldTemporary(HeldTemporary&& other) noexcept;
  HeldTemporary& operator=(HeldTemporary&& other) noexcept;
  HeldTemporary(const HeldTemporary&) = delete;
  HeldTemporary& operator=(const HeldTemporary&) = delete;

  // Creates and holds a new, empty temporary in `folder`; false with `error`
  // (an errno value) when it cannot. A held temporary is given up first.
  bool create(const std::string& folder, TemporaryKind kind, int& error);

  bool held() const { return fd_ >= 0; }
  // Open for reading and writing while held.
  int fd() const { return fd_; }
  // For code that writes the file by its path: it must write into this file
  // (open it, truncate it); a rename over the path would put a file there
  // that the hold does not cover, which a sweep could then take.
  const std::string& path() const { return path_; }

  // Renames the file over `target`, a path in the same folder; from then on it
  // is that file, no temporary: the hold ends and nothing is removed.
  bool renameOver(const std::string& target, int& error);
  // Removes the file and ends the hold.
  void remove();

 private:
  int fd_ = -1;
  std::string path_;
};

// Whether `name` is that of a temporary of this program made by this user.
bool isOwnTemporaryName(std::string_view name);

// Removes from `folder` this user's temporaries (isOwnTemporaryName) that no
// live process holds. Only a regular file this user owns, with no other
// name, is removed, and never through a link; other files, and a folder that
// cannot be read, are left alone.
void sweepTemporaries(const std::string& folder);
