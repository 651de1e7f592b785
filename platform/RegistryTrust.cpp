/*
 * Judges an opened file or folder by its owner and mode bits and reports refusals to the user. A
 * RegistryDistrust from either judging function goes to refuseRegistryFile, which joins reason and
 * remedy into one text, prints it and keeps it until takeRegistryRefusal collects it. The kept
 * text and the set of printed texts are shared by the whole process, under one mutex.
 */
#include "platform/RegistryTrust.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/HResult.h"
#include "platform/RegistryAccounts.h"

namespace {
std::mutex refusalMutex;
std::string lastRefusal;

std::string octal(mode_t mode) {
  // The mask drops the file type bits, so mode 0100644 prints as "0644"; four digits and the
  // terminator fit the buffer.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

RegistryDistrust writableByOthers(const std::string& path, const std::string& who, mode_t mode) {
  return {path + " can be written by " + who + " (mode " + octal(mode) + ")",
          "To fix it: chmod go-w " + path};
}
}  // namespace

RegistryDistrust registryDistrustOf(const struct stat& info, const std::string& path) {
  const uid_t reader = ::geteuid();
  if (info.st_uid != reader && info.st_uid != 0)
    return {path + " belongs to another user (uid " + std::to_string(info.st_uid) + ")",
            "To fix it: move " + path + " away, or fix its owner: chown " + accountName(reader) + " " + path};
  // In a sticky folder no one replaces or removes another's file.
  if (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) return {};
  // This test must follow the sticky one: a folder of mode 1777 is accepted above, one of mode
  // 0777 is refused here.
  if (info.st_mode & S_IWOTH) return writableByOthers(path, "other users", info.st_mode);
  if ((info.st_mode & S_IWGRP) && !groupIsOwnersAlone(info.st_gid, info.st_uid))
    return writableByOthers(path, "the other members of its group " + groupName(info.st_gid), info.st_mode);
  return {};
}

RegistryDistrust registryLinkDistrust(const std::string& link, const std::string& reason) {
  return {reason, "To fix it: move the link " + link + " away"};
}

LONG refuseRegistryFile(const std::string& file, const RegistryDistrust& distrust) {
  const std::string refusal =
      "the registry file " + file + " is not read: " + distrust.reason + "\n" + distrust.remedy;
  std::lock_guard guard(refusalMutex);
  // The key is the whole text, so the same fault met through another registry file is printed
  // again.
  static std::set<std::string> told;
  if (told.insert(refusal).second) std::fprintf(stderr, "%s\n", refusal.c_str());
  // Kept even when nothing was printed, so a repeated refusal can still be taken.
  lastRefusal = refusal;
  return ERROR_ACCESS_DENIED;
}

std::string takeRegistryRefusal() {
  std::lock_guard guard(refusalMutex);
  return std::exchange(lastRefusal, std::string());
}
