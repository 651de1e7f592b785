#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/HResult.h"
#include "platform/RegistryText.h"

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, std::string& text) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

void syncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

RegistryStore& RegistryStore::instance() {
  static RegistryStore store;
  return store;
}

std::string RegistryStore::FilePath() {
  if (std::string file = environment("QRN_REGISTRY_FILE"); !file.empty()) return file;
  if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
    return config + "/qrnse/registry";
  std::string home = environment("HOME");
  if (home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
  }
  return home + "/.config/qrnse/registry";
}

LONG RegistryStore::Lock(bool exclusive, bool createFolder) {
  const std::string path = FilePath();
  if (path != path_) {
    Forget();
    path_ = path;
  }
  if (createFolder) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
  }
  const std::string lockPath = path_ + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0 && !exclusive) lockFd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd_ < 0) return exclusive ? ERROR_CANTWRITE : ERROR_SUCCESS;  // nothing to read yet, or read-only
  while (::flock(lockFd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno == EINTR) continue;
    Unlock();
    return exclusive ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
  return ERROR_SUCCESS;
}

void RegistryStore::Unlock() {
  if (lockFd_ < 0) return;
  ::flock(lockFd_, LOCK_UN);
  ::close(lockFd_);
  lockFd_ = -1;
}

void RegistryStore::Forget() {
  tree_.reset();
  stamp_ = FileStamp{};
}

LONG RegistryStore::Load() {
  struct stat info{};
  if (::stat(path_.c_str(), &info) != 0) {
    if (errno != ENOENT) return ERROR_CANTREAD;
    const FileStamp missing{};
    if (!tree_ || stamp_ != missing) {
      tree_ = std::make_unique<RegistryKeyNode>();
      stamp_ = missing;
    }
    return ERROR_SUCCESS;
  }
  const FileStamp stamp{info.st_dev, info.st_ino, info.st_size,
                        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  if (tree_ && stamp == stamp_) return ERROR_SUCCESS;
  Forget();
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_CANTREAD;
  std::string text;
  const bool read = readAll(fd, text);
  ::close(fd);
  if (!read) return ERROR_CANTREAD;
  auto tree = RegistryFromText(text);
  if (!tree) return ERROR_BADDB;
  tree_ = std::move(tree);
  stamp_ = stamp;
  return ERROR_SUCCESS;
}

LONG RegistryStore::Write() {
  const std::string text = RegistryToText(*tree_);
  const std::string temporary = path_ + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  if (fd >= 0) written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    Forget();
    return ERROR_CANTWRITE;
  }
  syncFolderOf(path_);
  struct stat info{};
  if (::stat(path_.c_str(), &info) == 0)
    stamp_ = FileStamp{info.st_dev, info.st_ino, info.st_size,
                       static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  else
    Forget();
  return ERROR_SUCCESS;
}

LONG RegistryStore::Read(const std::function<LONG(const RegistryKeyNode& root)>& read) {
  std::lock_guard guard(mutex_);
  if (transactionDepth_ > 0) return transactionStatus_ != ERROR_SUCCESS ? transactionStatus_ : read(*tree_);
  LONG status = Lock(false, false);
  if (status == ERROR_SUCCESS) status = Load();
  if (status == ERROR_SUCCESS) status = read(*tree_);
  Unlock();
  return status;
}

LONG RegistryStore::Modify(const std::function<LONG(RegistryKeyNode& root, bool& changed)>& change) {
  std::lock_guard guard(mutex_);
  bool changed = false;
  if (transactionDepth_ > 0) {
    if (transactionStatus_ != ERROR_SUCCESS) return transactionStatus_;
    const LONG status = change(*tree_, changed);
    if (status == ERROR_SUCCESS && changed) transactionDirty_ = true;
    return status;
  }
  LONG status = Lock(true, true);
  if (status == ERROR_SUCCESS) status = Load();
  if (status == ERROR_SUCCESS) status = change(*tree_, changed);
  if (status == ERROR_SUCCESS && changed) status = Write();
  Unlock();
  return status;
}

LONG RegistryStore::BeginTransaction() {
  mutex_.lock();  // held until the transaction ends, so other threads wait for it
  if (++transactionDepth_ > 1) return transactionStatus_;
  transactionDirty_ = false;
  transactionDoomed_ = false;
  transactionStatus_ = Lock(true, true);
  if (transactionStatus_ == ERROR_SUCCESS) transactionStatus_ = Load();
  return transactionStatus_;
}

LONG RegistryStore::CommitTransaction() {
  LONG status = transactionStatus_;
  if (--transactionDepth_ == 0) {
    if (status == ERROR_SUCCESS && transactionDoomed_) {
      Forget();
      status = ERROR_CANTWRITE;
    } else if (status == ERROR_SUCCESS && transactionDirty_) {
      status = Write();
    }
    Unlock();
  }
  mutex_.unlock();
  return status;
}

void RegistryStore::AbandonTransaction() {
  if (--transactionDepth_ == 0) {
    if (transactionDirty_) Forget();  // the file still holds what was there before
    Unlock();
  } else {
    transactionDoomed_ = true;
  }
  mutex_.unlock();
}
