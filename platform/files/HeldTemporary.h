#pragma once
// The program's temporary files. Each is created under a name no other user
// can guess or take first (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) that says
// whose it is, "<kind><uid>-<pid>-<random>", and is held under an exclusive
// flock for as long as it exists. So a temporary that no live process holds
// was left by a writer that died, and sweepTemporaries removes it: the next
// write into that folder leaves nothing behind of the one that was killed;
// one whose maker is known to have ended is removed even when another user
// holds a lock on it, which he could otherwise keep for ever.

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

  // Creates and holds a new, empty temporary in the folder open as `folder`
  // (an O_PATH descriptor will do; the temporary keeps its own copy), whose
  // path is `folderPath`; false with `error` (an errno value) when it
  // cannot. A held temporary is given up first.
  bool create(int folder, const std::string& folderPath, TemporaryKind kind, int& error);
  // As create, in the folder `folderPath` names.
  bool create(const std::string& folderPath, TemporaryKind kind, int& error);

  bool held() const { return fd_ >= 0; }
  // Open for reading and writing while held.
  int fd() const { return fd_; }
  // For code that writes the file by its path: it must write into this file
  // (open it, truncate it); a rename over the path would put a file there
  // that the hold does not cover, which a sweep could then take.
  const std::string& path() const { return path_; }

  // Renames the file over `name` in its folder (the one it was created in,
  // wherever that folder is now); from then on it is that file, no temporary:
  // the hold ends and nothing is removed.
  bool renameOver(const std::string& name, int& error);
  // Removes the file and ends the hold.
  void remove();

 private:
  void release();

  int fd_ = -1;
  int folder_ = -1;  // the folder it is in, for the calls on its name
  std::string name_, path_;
};

// Whether `name` is that of a temporary of this program made by this user.
bool isOwnTemporaryName(std::string_view name);

// Removes from the folder open as `folder` (an O_PATH descriptor will do)
// this user's temporaries (isOwnTemporaryName) whose maker is gone: the
// process whose number the name holds has ended, or the one of that number
// now started after the file was made (MakerProcess.h), whatever lock another
// user holds on it; while the maker may live, those that no process holds.
// Only a regular file this user owns, with no other name, is removed, and
// never through a link; other files, and a folder that cannot be read, are
// left alone (the sweep of LeftoverSweep.h).
void sweepTemporaries(int folder);
// As sweepTemporaries, in the folder `folderPath` names.
void sweepTemporaries(const std::string& folderPath);
