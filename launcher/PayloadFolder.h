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
#include <utility>

#include "platform/files/HeldFolder.h"

class PayloadFolder {
 public:
  // A new folder in `temporaryFolder`, locked; nothing when it cannot be made.
  static std::optional<PayloadFolder> Create(const std::string& temporaryFolder);

  const std::string& Path() const { return folder_.path(); }

  // Removes the folder and what it holds, for a launch that failed.
  void Remove() { folder_.remove(); }

 private:
  explicit PayloadFolder(HeldFolder folder) : folder_(std::move(folder)) {}

  HeldFolder folder_;  // this process's hold ends with it; the folder stays
};

// Removes this user's installer folders in `temporaryFolder` that no live
// installer holds.
void RemoveAbandonedPayloadFolders(const std::string& temporaryFolder);
