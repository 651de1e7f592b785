#pragma once
// The private folder the server writes the package's flash image into: made
// in the temporary folder with an unpredictable name and mode 0700, so no
// other user can plant a link at the image's name, and held under a lock
// while it lives. A run killed before it removed its folder leaves one that
// no live process holds; the next package run removes those of this user.

#include <QString>
#include <optional>

#include "platform/files/HeldFolder.h"

namespace qrn::gui {

class PackageScratch {
 public:
  // Throws std::runtime_error when no folder can be made.
  PackageScratch();
  ~PackageScratch();
  PackageScratch(const PackageScratch&) = delete;
  PackageScratch& operator=(const PackageScratch&) = delete;

  // "BIO" in the folder.
  QString imagePath() const;
  // Deletes the image; false when it cannot be deleted.
  bool removeImage() const;

  // The name every such folder starts with.
  static constexpr const char* kPrefix = "qrn-package-";

 private:
  std::optional<HeldFolder> folder_;
};

}  // namespace qrn::gui
