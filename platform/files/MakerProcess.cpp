#include "platform/files/MakerProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <string>
#include <string_view>

namespace {

constexpr long long kNanosPerSecond = 1'000'000'000;

long long nanosOf(const timespec& time) { return time.tv_sec * kNanosPerSecond + time.tv_nsec; }

// When the file was made, by the real-time clock: its birth where the file
// system keeps one, else its last change, which is later.
bool madeAt(int fd, long long& nanos) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME, &info) != 0) return false;
  const statx_timestamp& time = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
  nanos = time.tv_sec * kNanosPerSecond + time.tv_nsec;
  return true;
}

bool readSmallFile(const std::string& path, std::string& text, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  char buffer[1024];
  bool ok = true;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ok = false;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

enum class Process { Gone, Runs, Unknown };

// Whether the process runs, and when it started, in nanoseconds after the
// boot ("/proc/<pid>/stat": the state is the third field, the start in clock
// ticks the 22nd, counted after the name in parentheses, which may hold any
// character).
Process processStart(pid_t pid, long long& started) {
  std::string stat;
  int error = 0;
  if (!readSmallFile("/proc/" + std::to_string(pid) + "/stat", stat, error)) {
    const bool procReadable = ::access("/proc/self/stat", R_OK) == 0;
    return procReadable && (error == ENOENT || error == ESRCH) ? Process::Gone : Process::Unknown;
  }
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return Process::Unknown;
  std::string_view fields = std::string_view(stat).substr(nameEnd + 1);
  constexpr int kStartField = 22 - 3;  // counted from the state, field 3
  long long ticks = -1;
  for (int field = 0; field <= kStartField; ++field) {
    const std::size_t begin = fields.find_first_not_of(' ');
    if (begin == std::string_view::npos) return Process::Unknown;
    fields.remove_prefix(begin);
    const std::string_view value = fields.substr(0, fields.find(' '));
    fields.remove_prefix(value.size());
    if (field == 0 && (value == "Z" || value == "X")) return Process::Gone;  // its files are closed
    if (field == kStartField &&
        std::from_chars(value.data(), value.data() + value.size(), ticks).ec != std::errc())
      return Process::Unknown;
  }
  const long hertz = ::sysconf(_SC_CLK_TCK);
  if (ticks < 0 || hertz <= 0) return Process::Unknown;
  started = ticks / hertz * kNanosPerSecond + ticks % hertz * kNanosPerSecond / hertz;
  return Process::Runs;
}

}  // namespace

bool makerOfFileIsGone(pid_t pid, int fd) {
  if (pid <= 0) return false;
  long long started = 0;
  switch (processStart(pid, started)) {
    case Process::Gone:
      return true;
    case Process::Unknown:
      return false;
    case Process::Runs:
      break;
  }
  long long made = 0;
  timespec now{}, sinceBoot{};
  if (!madeAt(fd, made) || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
      ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
    return false;
  const long long bootedAt = nanosOf(now) - nanosOf(sinceBoot);
  return started > made - bootedAt + kLaterStartMargin.count();
}
