#pragma once
// The folders of this user's own files, as the XDG base directory rules name
// them: the home folder ($HOME), the configuration folder ($XDG_CONFIG_HOME,
// else ~/.config) and the cache folder ($XDG_CACHE_HOME, else ~/.cache).
//
// Root started from another user's session may keep that user's environment
// (sudo -E, or a sudo that keeps HOME). Its files then belong in root's own
// home, never in the other user's, where root-owned files would lock that
// user out of his own program: as root, a HOME or XDG folder that another
// user owns is passed over for root's home from the password database.

#include <string>

std::string userHomeFolder();
std::string userConfigFolder();
std::string userCacheFolder();
