/*
 * Creates temporary files that a later sweep can tell from abandoned ones by their name and lock.
 * create picks an unforeseeable name, locks the file and keeps its own descriptor of the folder;
 * then renameOver gives the file its final name, or remove deletes it. Both end in release, which
 * empties the object. The sweep uses the same name format in reverse, reading the user and process
 * back out of it, so the building and parsing of names must change together.
 */
#include "platform/files/HeldTemporary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/files/LeftoverSweep.h"
#include "platform/files/MakerProcess.h"

namespace {

constexpr std::string_view kReplacementPrefix = ".qrn-save-";
constexpr std::string_view kStoragePrefix = "qrn-storage-";
constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kRandomLength = 12;  // 60 bits

std::string_view prefixOf(TemporaryKind kind) {
  return kind == TemporaryKind::Storage ? kStoragePrefix : kReplacementPrefix;
}

// The part of a name no other process can foresee.
bool randomPart(std::string& part, int& error) {
  std::array<unsigned char, kRandomLength> bytes{};
  // getrandom may be interrupted or return fewer bytes than asked, so the rest is fetched in turn.
  for (std::size_t got = 0; got < bytes.size();) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  part.clear();
  // The alphabet has 32 characters, which divides 256 evenly, so each is equally likely and gives
  // 5 bits.
  for (const unsigned char byte : bytes) part += kRandomAlphabet[byte % kRandomAlphabet.size()];
  return true;
}

std::string ownerPart() { return std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-"; }

// Digits up to the next "-", eaten with it; false when there are none.
bool eatNumber(std::string_view& text, std::string_view& number) {
  // A 32-bit number has at most 10 digits, so a longer field is refused. "1000-4242-" yields
  // "1000" and leaves "4242-".
  const std::size_t dash = text.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
  number = text.substr(0, dash);
  for (const char c : number)
    if (c < '0' || c > '9') return false;
  text.remove_prefix(dash + 1);
  return true;
}

// Holds the new file `fd`. A sweep that met it before the hold may have
// removed its name meanwhile; then the caller makes another. A file system
// without flock cannot hold it, but no sweep there can take it either.
bool holdNewFile(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  struct stat info {};
  // A link count of 0 means the name was removed while the file was open.
  return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

// The parts of a temporary's name "<kind><uid>-<pid>-<random>"; false for a
// name of another form.
struct TemporaryName {
  // Views into the parsed name, valid only as long as its text.
  std::string_view user, process;
};
bool parseTemporaryName(std::string_view name, TemporaryName& parts) {
  if (name.starts_with(kReplacementPrefix)) {
    name.remove_prefix(kReplacementPrefix.size());
  } else if (name.starts_with(kStoragePrefix)) {
    name.remove_prefix(kStoragePrefix.size());
  } else {
    return false;
  }
  if (!eatNumber(name, parts.user) || !eatNumber(name, parts.process)) return false;
  // What remains must be exactly the random part, so a name with anything added at its end is not
  // taken for a temporary.
  return name.size() == kRandomLength && name.find_first_not_of(kRandomAlphabet) == std::string_view::npos;
}

// Whether the maker whose number the temporary's name holds is gone.
bool makerIsGone(std::string_view name, int fd) {
  TemporaryName parts;
  if (!parseTemporaryName(name, parts)) return false;
  const char* digits = parts.process.data();
  pid_t pid = 0;
  // A number too large for pid_t, such as 9999999999, fails to convert, and the maker then counts
  // as not gone.
  return std::from_chars(digits, digits + parts.process.size(), pid).ec == std::errc() &&
         makerOfFileIsGone(pid, fd);
}

}  // namespace

HeldTemporary::~HeldTemporary() { remove(); }

// Both descriptors become -1 in the source, so its destructor does not delete the file that now
// belongs here.
HeldTemporary::HeldTemporary(HeldTemporary&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)) {}

HeldTemporary& HeldTemporary::operator=(HeldTemporary&& other) noexcept {
  if (this != &other) {
    // The temporary held so far is deleted before its descriptors and name are overwritten; after
    // that nothing could reach it.
    remove();
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::exchange(other.folder_, -1);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool HeldTemporary::create(int folder, const std::string& folderPath, TemporaryKind kind, int& error) {
  remove();
  // With a duplicate of its own, the object can still rename or delete after the caller closes the
  // folder.
  const int ownFolder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (ownFolder < 0) {
    error = errno;
    return false;
  }
  constexpr int kAttempts = 100;
  const std::string stem = std::string(prefixOf(kind)) + ownerPart();
  // Reported when every attempt met a taken name or lost its file to a sweep.
  int failure = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string random;
    if (!randomPart(random, failure)) break;
    std::string name = stem + random;
    // O_EXCL and O_NOFOLLOW refuse anything already at the name, a link included. Mode 0600 keeps
    // the content from other users while it is being written.
    const int fd =
        ::openat(ownFolder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      failure = errno;
      break;
    }
    if (holdNewFile(fd)) {
      fd_ = fd;
      folder_ = ownFolder;
      // Built before the next line moves the name away.
      path_ = (folderPath.ends_with('/') ? folderPath : folderPath + "/") + name;
      name_ = std::move(name);
      return true;
    }
    ::close(fd);
  }
  ::close(ownFolder);
  error = failure;
  return false;
}

bool HeldTemporary::create(const std::string& folderPath, TemporaryKind kind, int& error) {
  const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    error = errno;
    return false;
  }
  const bool created = create(folder, folderPath, kind, error);
  ::close(folder);
  return created;
}

// Both names are in the same folder, so the rename replaces an existing file in one step. On
// failure the temporary stays held, and the caller may retry or remove it.
bool HeldTemporary::renameOver(const std::string& name, int& error) {
  if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) {
    error = errno;
    return false;
  }
  // The file is renamed while still held, so no sweep can take it first.
  release();
  return true;
}

void HeldTemporary::remove() {
  // Nothing is held after a release or a move, which makes a repeated call harmless.
  if (fd_ < 0) return;
  ::unlinkat(folder_, name_.c_str(), 0);
  release();
}

void HeldTemporary::release() {
  ::close(std::exchange(fd_, -1));
  ::close(std::exchange(folder_, -1));
  name_.clear();
  path_.clear();
}

// The user is compared as text, so "01000" does not match user 1000.
bool isOwnTemporaryName(std::string_view name) {
  TemporaryName parts;
  return parseTemporaryName(name, parts) && parts.user == std::to_string(::geteuid());
}

void sweepTemporaries(int folder) {
  // The name test picks this user's temporaries, and makerIsGone supplies the test of whether the
  // maker still runs.
  static const LeftoverRule temporaries{LeftoverRule::Kind::File, isOwnTemporaryName, makerIsGone};
  sweepLeftovers(folder, {&temporaries, 1});
}

void sweepTemporaries(const std::string& folderPath) {
  const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is passed over silently, as the sweep is only tidying.
  if (folder < 0) return;
  sweepTemporaries(folder);
  ::close(folder);
}
