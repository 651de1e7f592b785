#pragma once
// The installer's own folder in the temporary folder, "qrnse-installer-XXXXXX"
// made with mkdtemp (0700): no other user can take the installer file's name
// beforehand or change the file before it starts. The folder is held under a
// lock (flock) through a descriptor that the started installer inherits and
// keeps while it runs; the installer removes the folder when it ends. A folder
// whose lock nobody holds was left by an installer that was killed, and the
// next launch removes it.

#include <optional>
#include <string>

class PayloadFolder {
 public:
  // A new folder in `temporaryFolder`, locked; nothing when it cannot be made.
  static std::optional<PayloadFolder> Create(const std::string& temporaryFolder);

  PayloadFolder(PayloadFolder&& other) noexcept;
  PayloadFolder& operator=(PayloadFolder&&) = delete;
  // Closes this process's lock descriptor; the folder stays.
  ~PayloadFolder();

  const std::string& Path() const { return path_; }

  // Removes the folder and what it holds, for a launch that failed.
  void Remove();

 private:
  PayloadFolder(std::string path, int lock) : path_(std::move(path)), lock_(lock) {}

  std::string path_;
  int lock_ = -1;
};

// Removes this user's installer folders in `temporaryFolder` that no live
// installer holds.
void RemoveAbandonedPayloadFolders(const std::string& temporaryFolder);
