#pragma once
// What the account databases say about a file's owner and group, for the
// trust rule of registry files (RegistryTrust.h).

#include <sys/types.h>

#include <string>

// Whether a group's write bit lets anyone but the owner in. Desktop systems
// give each account a group of its own and the umask 002, so the owner's
// folders are often group-writable; that is harmless while the group holds
// no one else. Judged as Debian's ssh judges its files: no other account has
// the group as its primary group, and its member list is empty or names the
// owner alone. A group the databases do not know, or a database that cannot
// be read to its end, counts as shared.
bool groupIsOwnersAlone(gid_t group, uid_t owner);

// The name of the account `user`, or its number when it has none.
std::string accountName(uid_t user);

// The name of the group `group`, or its number when it has none.
std::string groupName(gid_t group);
