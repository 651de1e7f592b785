#pragma once
// Which registry files a process may read. A registry file names the libraries
// that CoCreateInstance loads, so whoever can write it runs code as its
// reader. As ssh judges its own files: the file and every folder a lookup of
// it passes through belong to the reader or to root, and none can be written
// by group or others (a sticky folder such as /tmp excepted, where no one may
// replace another's file). So a process running as root reads only what root
// owns.

#include <string>

#include "platform/Types.h"

// Empty when the registry file at `path` (which need not exist) may be read by
// this process, else why not, naming the file and the file or folder at fault.
std::string registryFileDistrust(const std::string& path);

// ERROR_SUCCESS when the file may be read; else ERROR_ACCESS_DENIED, with the
// reason written to standard error (once per reason in a process).
LONG refuseUntrustedRegistryFile(const std::string& path);
