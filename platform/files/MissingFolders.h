#pragma once
// Making the folders a file of the program's own goes into.

#include <sys/types.h>

#include <string>

// Makes `folder` and any missing folder above it; each folder made here gets
// `mode` whatever the umask (the program's own folders are 0700, as the XDG
// base directory rules ask), and folders already there are left as they
// are. True when `folder` is a folder afterwards; else false with `error`
// (an errno value).
bool makeMissingFolders(const std::string& folder, mode_t mode, int& error);
