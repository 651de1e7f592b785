#pragma once
// Which registry files a process may read. A registry file names the libraries
// that CoCreateInstance loads, so whoever can write it runs code as its
// reader. As ssh judges its own files: the file and every folder a lookup of
// it passes through belong to the reader or to root, and none can be written
// by others (a sticky folder such as /tmp excepted, where no one may replace
// another's file; and a group of the owner alone, RegistryAccounts.h). So a
// process running as root reads only what root owns. What is judged is what
// was opened (fstat of its descriptor), never a path looked up again.

#include <sys/stat.h>

#include <string>

#include "platform/Types.h"

// What keeps a registry file from being used, or nothing.
struct RegistryDistrust {
  std::string reason;  // what is at fault and why, naming its path
  std::string remedy;  // what the owner can do about it, naming the path

  bool empty() const { return reason.empty(); }
};

// Why the file or folder at `path`, as this process opened it (`info`, from
// fstat of its descriptor), may not be trusted; empty when it may.
RegistryDistrust registryDistrustOf(const struct stat& info, const std::string& path);

// A link that was not followed: `reason` as the path walk gave it.
RegistryDistrust registryLinkDistrust(const std::string& link, const std::string& reason);

// Refuses the registry file `file` for `distrust`: ERROR_ACCESS_DENIED, with
// "the registry file <file> is not read: <reason>" and the remedy on a line
// of its own written to standard error (once per reason in a process).
LONG refuseRegistryFile(const std::string& file, const RegistryDistrust& distrust);

// What the last refusal of a registry file in this process said (the file,
// the file or folder at fault and why), followed by a line with what to do
// about it, handed out once and then forgotten; empty when no file was
// refused since the last take. For the boxes that tell a user why the
// server could not be created: taken before the attempt, so that an older
// refusal never passes for its cause.
std::string takeRegistryRefusal();
