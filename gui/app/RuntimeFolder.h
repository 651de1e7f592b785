#pragma once
// The folder of the one-copy guard's lock and channel: one that no other user
// can write, since whoever could would receive the paths handed over or keep
// the program from starting. XDG_RUNTIME_DIR when it is a folder (not a link)
// of the user's own with mode 0700; else "qrnse-runtime" in the user's cache
// folder (platform/UserFolders.h), made 0700 with any folder missing above it,
// and checked the same way.

#include <QString>

namespace qrn::gui {

// Empty when there is no such folder.
QString privateRuntimeFolder();

}  // namespace qrn::gui
