#include "platform/RegistryAccounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {
// The *_r lookups fill a buffer of ours, grown while they ask for more.
constexpr std::size_t kFirstBufferSize = 1024;
constexpr std::size_t kLargestBufferSize = 1u << 20;

template <class Entry, class Lookup>
const Entry* lookUp(Entry& entry, std::vector<char>& buffer, const Lookup& lookup) {
  buffer.resize(kFirstBufferSize);
  for (;;) {
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error != ERANGE || buffer.size() >= kLargestBufferSize) return error == 0 ? found : nullptr;
    buffer.resize(buffer.size() * 2);
  }
}

const passwd* accountOf(uid_t user, passwd& entry, std::vector<char>& buffer) {
  return lookUp(entry, buffer, [user](passwd* e, char* b, std::size_t n, passwd** found) {
    return ::getpwuid_r(user, e, b, n, found);
  });
}

const group* groupOf(gid_t id, group& entry, std::vector<char>& buffer) {
  return lookUp(entry, buffer, [id](group* e, char* b, std::size_t n, group** found) {
    return ::getgrgid_r(id, e, b, n, found);
  });
}

// Whether an account other than `owner` has `group` as its primary group;
// true too when the database cannot be read to its end. The walk of the
// password database has one position per process.
bool othersHaveAsPrimary(gid_t group, uid_t owner) {
  static std::mutex walkMutex;
  std::lock_guard guard(walkMutex);
  std::vector<char> buffer(kFirstBufferSize);
  bool found = false;
  ::setpwent();
  for (;;) {
    passwd entry{};
    passwd* next = nullptr;
    const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &next);
    if (error == ERANGE && buffer.size() < kLargestBufferSize) {
      buffer.resize(buffer.size() * 2);  // the same entry comes again
      continue;
    }
    if (error == ENOENT || (error == 0 && !next)) break;  // the end of the database
    if (error != 0 || (next->pw_gid == group && next->pw_uid != owner)) {
      found = true;
      break;
    }
  }
  ::endpwent();
  return found;
}
}  // namespace

bool groupIsOwnersAlone(gid_t id, uid_t owner) {
  group entry{};
  std::vector<char> buffer;
  const group* found = groupOf(id, entry, buffer);
  if (!found) return false;
  if (found->gr_mem && *found->gr_mem) {
    passwd account{};
    std::vector<char> accountBuffer;
    const passwd* owners = accountOf(owner, account, accountBuffer);
    for (char** member = found->gr_mem; *member; ++member)
      if (!owners || std::string_view(*member) != owners->pw_name) return false;
  }
  return !othersHaveAsPrimary(id, owner);
}

std::string accountName(uid_t user) {
  passwd entry{};
  std::vector<char> buffer;
  const passwd* found = accountOf(user, entry, buffer);
  return found ? std::string(found->pw_name) : std::to_string(user);
}

std::string groupName(gid_t id) {
  group entry{};
  std::vector<char> buffer;
  const group* found = groupOf(id, entry, buffer);
  return found ? std::string(found->gr_name) : std::to_string(id);
}
