#pragma once
// A folder that every local user may write in, sticky as /tmp is, for what a
// second user on the machine can do there (testing/OtherUser.h): plant links
// and files under the names a writer is about to use. Removed with the object.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace fixture {

class SharedFolder {
 public:
  // `mode`: the shared folder's permission bits (01777: sticky, anyone writes).
  explicit SharedFolder(mode_t mode = 01777);
  ~SharedFolder();
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A private folder of this user's beside it, which other users may not enter.
  const std::filesystem::path& privateFolder() const { return private_; }

 private:
  std::filesystem::path root_, path_, private_;
};

// Makes `link` a symbolic link to `target` as the other user makes it; false
// when that user could not.
bool symlinkAsOtherUser(const std::filesystem::path& target, const std::filesystem::path& link);

// Makes `path` a file of the other user's with `text` and mode 0666; false
// when that user could not.
bool fileAsOtherUser(const std::filesystem::path& path, const std::string& text);

}  // namespace fixture
