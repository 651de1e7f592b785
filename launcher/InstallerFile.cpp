/*
 * Picks a temporary folder, builds the installer's file name, writes the bytes there and spawns
 * the result. The caller runs these in that order, because StartInstaller expects the complete,
 * closed, executable file that WriteInstallerFile leaves. Failures come back as false, with no
 * message shown here.
 */
#include "launcher/InstallerFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

extern char** environ;

std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  struct stat info {};
  if (tmpdir && *tmpdir && ::stat(tmpdir, &info) == 0 && S_ISDIR(info.st_mode)) return tmpdir;
  return "/tmp";
}

// Adds a slash only where the folder lacks one: "/tmp/a" and "/tmp/a/" with 41 both give
// "/tmp/a/QRN_INSTALL_41.EXE".
std::string InstallerFileName(const std::string& folder, std::uint16_t number) {
  std::string name = folder;
  if (name.empty() || name.back() != '/') name += '/';
  return name + "QRN_INSTALL_" + std::to_string(number) + ".EXE";
}

namespace {
// write may take only part of the bytes or be interrupted by a signal, so the loop goes on with
// the rest until none is left.
bool writeAll(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}
}  // namespace

bool WriteInstallerFile(const std::string& path, std::span<const std::byte> bytes) {
  // A link planted at the predictable name goes, not its target.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return false;
  // The mode must not depend on the umask: the file is started next.
  bool ok = ::fchmod(fd, 0700) == 0 && writeAll(fd, bytes);
  // Closed before the caller starts the file, since Linux refuses to execute a file that is open
  // for writing.
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool StartInstaller(const std::string& path) {
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  std::string payload = std::string(kInstallerPayloadVariable) + "=" + path;
  std::vector<char*> environment;
  // An inherited payload variable is dropped, so that the child sees only the entry added below.
  for (char** entry = environ; *entry; ++entry)
    if (!std::string_view(*entry).starts_with(std::string(kInstallerPayloadVariable) + "="))
      environment.push_back(*entry);
  environment.push_back(payload.data());
  environment.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno; zero is success.
  return ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environment.data()) == 0;
}
