#include "gui/output/media/MediaFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>

#include "gui/common/StringIds.h"
#include "platform/NativePath.h"
#include "platform/PosixFile.h"

namespace qrn::gui {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, for the error a full medium may report only here.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::string native(const QString& path) { return nativePath(std::string_view(path.toStdString())); }

CopyResult failure(int error, CopyResult::Side side) { return {error ? error : EIO, side}; }

// Writes all of the source into `out`; the failure's errno and side.
CopyResult pump(int in, int out) {
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure(errno, CopyResult::Side::Source);
    }
    if (got == 0) return {};
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return failure(errno, CopyResult::Side::Target);
      }
      done += put;
    }
  }
}

}  // namespace

CopyResult copyMediaFile(const QString& source, const QString& target) {
  const std::string from = native(source), to = native(target);
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failure(errno, CopyResult::Side::Source);
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return failure(errno, CopyResult::Side::Source);
  if (!S_ISREG(info.st_mode))
    return failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, CopyResult::Side::Source);

  const std::filesystem::path targetPath(to);
  std::string temporary =
      (targetPath.parent_path() / ("." + targetPath.filename().string() + ".XXXXXX")).string();
  Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return failure(errno, CopyResult::Side::Target);
  CopyResult result = pump(in.get(), out.get());
  int error = 0;
  if (result.ok() && !settleWrittenFile(out.get(), info.st_mode & 0777, error))
    result = failure(error, CopyResult::Side::Target);
  if (out.close() != 0 && result.ok()) result = failure(errno, CopyResult::Side::Target);
  if (result.ok() && ::rename(temporary.c_str(), to.c_str()) != 0)
    result = failure(errno, CopyResult::Side::Target);
  if (!result.ok()) ::unlink(temporary.c_str());
  return result;
}

int copyFailureMessageId(const CopyResult& failure) {
  switch (failure.error) {
    case ENOSPC:
      return IDS_COPY_DISK_FULL;
    case EROFS:
      return IDS_COPY_WRITE_PROTECTED;
    case EBUSY:
    case ETXTBSY:
      return IDS_COPY_SHARING_VIOLATION;
    case ENODEV:
    case ENXIO:
      return IDS_COPY_NO_DEVICE;
    case ENOENT:
      return failure.side == CopyResult::Side::Target ? IDS_COPY_NO_DRIVE : IDS_COPY_PART_FAILED;
    default:
      return IDS_COPY_PART_FAILED;
  }
}

}  // namespace qrn::gui
