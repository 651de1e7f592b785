#pragma once
// Lets no file of this process grow past a size while the object lives, so
// that a write fails part-way (EFBIG) as on a full disk; SIGXFSZ is ignored
// meanwhile. The old limit and handler come back with the object's end.

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace fixture {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};

}  // namespace fixture
