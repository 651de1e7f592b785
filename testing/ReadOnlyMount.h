#pragma once
// A folder mounted read-only over itself for as long as the object lives, as
// a write-protected disk or a read-only mount is: every write in it fails
// with EROFS, a privileged caller's too. Needs a privileged test process (CI
// runs as root); throws when the mount cannot be made, so that a test
// without it fails rather than passes untested.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fixture {

class ScopedReadOnlyMount {
 public:
  explicit ScopedReadOnlyMount(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0)
      throw std::runtime_error("cannot bind " + folder_.string() + ": " + std::strerror(errno));
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      const int error = errno;
      ::umount2(folder_.c_str(), MNT_DETACH);
      throw std::runtime_error("cannot make " + folder_.string() + " read-only: " + std::strerror(error));
    }
  }
  ~ScopedReadOnlyMount() { ::umount2(folder_.c_str(), MNT_DETACH); }
  ScopedReadOnlyMount(const ScopedReadOnlyMount&) = delete;
  ScopedReadOnlyMount& operator=(const ScopedReadOnlyMount&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace fixture
