/*
 * Resolves a path by hand, keeping a queue of components still to walk and an open descriptor of
 * the folder reached. Each step takes the front component: a folder replaces the descriptor, ".."
 * climbs, and a link puts its target's components at the front of the queue. The path text kept
 * beside the descriptor has links already replaced. A successful walk hands the folder's
 * descriptor and the last name to WalkedPath, which owns and closes it; a refused one leaves
 * `walked` untouched.
 */
#include "platform/files/PathWalk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <utility>

#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace {
constexpr int kMostLinks = 40;

// An open descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // Swapping hands the old descriptor to `other`, which closes it when it is destroyed.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Puts the components of `text` before those still to walk; "" and "." name nothing.
void walkNext(std::deque<std::string>& pending, std::string_view text) {
  // "a//./b/" gives "a" and "b"; ".." is kept, since only the walk can tell where it leads.
  std::deque<std::string> parts;
  while (!text.empty()) {
    const std::size_t slash = text.find('/');
    const std::string_view part = text.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The target of the link `link` (an O_PATH descriptor of the link itself,
// so that it is the link judged that is read); false with errno set.
bool readLink(int link, const struct stat& info, std::string& target) {
  // One byte more than the reported length, so that an answer filling the buffer shows a target
  // perhaps cut short, to be read again with four times the room; with no size reported the tries
  // are 256, 1024, 4096 and 16384 bytes.
  std::size_t size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1;
  for (int attempt = 0; attempt < 4; ++attempt, size *= 4) {
    target.assign(size, '\0');
    const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      if (!target.empty()) return true;
      errno = ENOENT;
      return false;
    }
  }
  errno = ENAMETOOLONG;
  return false;
}

bool refuse(PathRefusal& refusal, int error, std::string path, std::string reason = {}) {
  refusal = PathRefusal{error, std::move(path), std::move(reason)};
  return false;
}

bool judged(const FolderJudge& judge, int fd, const std::string& path, PathRefusal& refusal) {
  if (!judge) return true;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return refuse(refusal, errno, path);
  std::string fault = judge(info, path);
  return fault.empty() || refuse(refusal, EACCES, path, std::move(fault));
}

Descriptor openRoot() { return Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }
}  // namespace

WalkedPath::~WalkedPath() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

WalkedPath::WalkedPath(WalkedPath&& other) noexcept
    : folderFd_(std::exchange(other.folderFd_, -1)),
      folderPath_(std::move(other.folderPath_)),
      name_(std::move(other.name_)) {}

WalkedPath& WalkedPath::operator=(WalkedPath&& other) noexcept {
  if (this != &other) {
    reset(std::exchange(other.folderFd_, -1), std::move(other.folderPath_), std::move(other.name_));
  }
  return *this;
}

// Takes over `folderFd` and closes the one held before.
void WalkedPath::reset(int folderFd, std::string folderPath, std::string name) {
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = folderFd;
  folderPath_ = std::move(folderPath);
  name_ = std::move(name);
}

std::string WalkedPath::path() const { return joined(folderPath_, name_); }

bool walkPath(const std::string& path, bool followLast, const FolderJudge& judge, WalkedPath& walked,
              PathRefusal& refusal) {
  refusal = PathRefusal{};
  if (path.empty()) return refuse(refusal, ENOENT, path);
  std::deque<std::string> pending;
  walkNext(pending, path);
  // The working folder goes in front: "a/b" in "/home/u" walks home, u, a, b, so the folders above
  // are judged too.
  if (path.front() != '/') {
    std::string here(4096, '\0');
    if (!::getcwd(here.data(), here.size())) return refuse(refusal, errno, path);
    here.resize(std::char_traits<char>::length(here.c_str()));
    walkNext(pending, here);
  }
  Descriptor folder = openRoot();
  std::string folderPath = "/";
  if (folder.get() < 0) return refuse(refusal, errno, folderPath);
  if (!judged(judge, folder.get(), folderPath, refusal)) return false;
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    const bool last = pending.empty();
    if (name == "..") {
      // The kernel's ".." too is the folder's real parent, not the path's.
      Descriptor up(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (up.get() < 0) return refuse(refusal, errno, folderPath);
      folder = std::move(up);
      // Cutting the text agrees with the real parent because folderPath holds no links; "/" stays
      // "/".
      folderPath = folderOfNativePath(folderPath);
      if (!judged(judge, folder.get(), folderPath, refusal)) return false;
      continue;
    }
    const std::string at = joined(folderPath, name);
    // The last component is not even opened here, so it may be a link, or missing.
    if (last && !followLast) {
      walked.reset(folder.release(), std::move(folderPath), name);
      return true;
    }
    // O_PATH with O_NOFOLLOW opens a link itself, so the owner check and the reading of its target
    // concern the same object.
    Descriptor entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0) {
      // A missing last component is a success, so that the caller can create it in this folder;
      // one missing earlier is an error.
      if (errno == ENOENT && last) {
        walked.reset(folder.release(), std::move(folderPath), name);
        return true;
      }
      return refuse(refusal, errno, at);
    }
    struct stat info {};
    if (::fstat(entry.get(), &info) != 0) return refuse(refusal, errno, at);
    if (S_ISLNK(info.st_mode)) {
      if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return refuse(
            refusal, kLinkNotFollowed, at,
            at + " is a link of another user (uid " + std::to_string(info.st_uid) + "), not followed");
      if (++links > kMostLinks) return refuse(refusal, ELOOP, at);
      std::string target;
      if (!readLink(entry.get(), info, target)) return refuse(refusal, errno, at);
      // With "/a/l/c" and l leading to "../x", the queue becomes "..", "x", "c" while the folder
      // is still "/a", and the walk ends at "/x/c".
      walkNext(pending, target);
      // readLink gives no empty target, so front() is valid; a relative target goes on from the
      // folder that holds the link.
      if (target.front() == '/') {
        folder = openRoot();
        folderPath = "/";
        if (folder.get() < 0) return refuse(refusal, errno, folderPath);
        if (!judged(judge, folder.get(), folderPath, refusal)) return false;
      }
      if (pending.empty()) return refuse(refusal, EISDIR, at);  // a link to "/" or "."
      continue;
    }
    if (last) {
      walked.reset(folder.release(), std::move(folderPath), name);
      return true;
    }
    if (!S_ISDIR(info.st_mode)) return refuse(refusal, ENOTDIR, at);
    // An O_PATH descriptor of a folder serves the *at calls as it is.
    folder = std::move(entry);
    folderPath = at;
    if (!judged(judge, folder.get(), folderPath, refusal)) return false;
  }
  // Reached when the queue runs out with no name left to hand over, as for "/" or "a/..".
  return refuse(refusal, EISDIR, folderPath);
}
