/*
 * Makes the scratch folder that holds the package image for as long as the object lives, first
 * clearing folders with the same prefix that no run holds any more.
 */
#include "gui/output/PackageScratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <stdexcept>
#include <string>

namespace qrn::gui {
namespace {

constexpr char kImageName[] = "BIO";

// A run killed before it removed its folder left one that nobody holds.
std::optional<HeldFolder> newFolderAfterAbandonedOnes() {
  const std::string temporaryFolder = QDir::tempPath().toStdString();
  removeAbandonedFolders(temporaryFolder, PackageScratch::kPrefix);
  return HeldFolder::Create(temporaryFolder, PackageScratch::kPrefix);
}

}  // namespace

PackageScratch::PackageScratch() : folder_(newFolderAfterAbandonedOnes()) {
  if (!folder_) throw std::runtime_error("no folder for the package's image");
}

PackageScratch::~PackageScratch() { folder_->remove(); }

QString PackageScratch::imagePath() const {
  return QString::fromStdString(folder_->path()) + QLatin1Char('/') + QLatin1String(kImageName);
}

// Deletes by name relative to the held folder's descriptor, so the result does not depend on the
// path still leading there.
bool PackageScratch::removeImage() const { return ::unlinkat(folder_->fd(), kImageName, 0) == 0; }

}  // namespace qrn::gui
