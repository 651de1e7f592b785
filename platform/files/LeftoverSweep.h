#pragma once
// The one sweep of a folder for what killed makers left in it: held
// temporaries (HeldTemporary.h) and held private folders (HeldFolder.h). The
// folder's entries are read once; each entry a rule claims is opened without
// following a link and taken only when it is this user's own: a regular file
// of one name, or a folder. It is removed when it is abandoned: when its maker
// is known to be gone, whatever lock another process holds on it, or else when
// no process holds its flock.

#include <functional>
#include <span>
#include <string>
#include <string_view>

struct LeftoverRule {
  enum class Kind { File, Folder };
  Kind kind = Kind::File;
  // Whether the entry `name` is one of this rule's leftovers.
  std::function<bool(std::string_view name)> claims;
  // Whether the maker of the leftover `name`, open as `fd`, is known to be
  // gone; empty when only the lock can tell.
  std::function<bool(std::string_view name, int fd)> makerGone;
};

// Sweeps the folder open as `folder` (an O_PATH descriptor will do) by
// `rules`; a folder that cannot be read is left alone.
void sweepLeftovers(int folder, std::span<const LeftoverRule> rules);

// Removes the folder `name` of the folder `parent`, open as `folder`, with the
// files in it (only its maker could write there, so they are all its own).
void removeFolderWithFiles(int parent, const std::string& name, int folder);
