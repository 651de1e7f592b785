/*
 * Copies one regular file in 64 KiB chunks and classifies what went wrong. copyMediaFile opens and
 * checks the source, then hands replaceFile a writer that pumps the bytes into the descriptor it
 * is given. The result pairs an errno value with the side it arose on, and the two functions at
 * the end turn that pair into a file to name and a message id.
 */
#include "gui/output/media/MediaFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "gui/common/StringIds.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace qrn::gui {
namespace {

// Closes the source however the copy ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copied owner would close the same descriptor number twice, perhaps after another file had
  // been given it.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string native(const QString& path) { return nativePath(std::string_view(path.toStdString())); }

// A zero errno becomes EIO, because a CopyResult with error 0 reads as success.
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
    // A write may take fewer bytes than asked: after 40000 of 65536, the next one starts at offset
    // 40000 with 25536 left.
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

  CopyResult pumped;
  // The writer interface carries only an errno, so the side is kept in the captured result for use
  // after replaceFile returns.
  const FileWriter copy = [&](int out, int& error) {
    pumped = pump(in.get(), out);
    error = pumped.error;
    return pumped.ok();
  };
  int error = 0;
  if (replaceFile(to, copy, error)) return {};
  // A failure the copy met while reading is the source's; anything else is the target's.
  return pumped.side == CopyResult::Side::Source ? pumped : failure(error, CopyResult::Side::Target);
}

FileFailure copyFailureOf(const CopyResult& failure, const QString& source, const QString& target) {
  return {native(failure.side == CopyResult::Side::Source ? source : target), failure.error};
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
      // The same errno means different things by side: a source that has gone gets the general
      // message.
      return failure.side == CopyResult::Side::Target ? IDS_COPY_NO_DRIVE : IDS_COPY_PART_FAILED;
    default:
      return IDS_COPY_PART_FAILED;
  }
}

}  // namespace qrn::gui
