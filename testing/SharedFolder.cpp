#include "testing/SharedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/OtherUser.h"

namespace fixture {

SharedFolder::SharedFolder(mode_t mode) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qrn-shared-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  root_ = pattern;
  path_ = root_ / "shared";
  private_ = root_ / "private";
  // Others may pass through the root to the shared folder, not into the private one.
  if (::chmod(root_.c_str(), 0711) != 0 || ::mkdir(path_.c_str(), 0700) != 0 ||
      ::chmod(path_.c_str(), mode) != 0 || ::mkdir(private_.c_str(), 0700) != 0)
    throw std::runtime_error("cannot create the shared folder");
}

SharedFolder::~SharedFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

bool symlinkAsOtherUser(const std::filesystem::path& target, const std::filesystem::path& link) {
  return asOtherUser([&] { return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; }) == 0;
}

bool fileAsOtherUser(const std::filesystem::path& path, const std::string& text) {
  return asOtherUser([&] {
           const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
           if (fd < 0) return 1;
           const bool written = ::fchmod(fd, 0666) == 0 &&
                                ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
           return ::close(fd) == 0 && written ? 0 : 1;
         }) == 0;
}

}  // namespace fixture
