#pragma once
// The names a media run puts on the medium for a flash image, held to the
// DOS name rule (platform/DosFileName.h): the image's own name and, for a
// modules release, the name of every part its chain lists.

#include <QString>
#include <optional>
#include <string>

#include "gui/output/media/BiosFileUtil.h"

namespace qrn::gui {

// The part chain that starts at the image file `image` (a path as found on disk).
BiosFileUtil partChainOf(const QString& image);

// A part's stored 8-bit name as text.
QString partNameText(const std::string& stored);

// The first file of the image that a DOS machine could not open from the
// medium, as its box names it: `imagePath` when `mediumName` is refused, else
// the first refused part name of `chain` (when one is given). None when all are good.
std::optional<QString> firstRefusedImageFile(const QString& imagePath, const QString& mediumName,
                                             const BiosFileUtil* chain);

// The box text for such a file.
QString refusedImageFileText(const QString& file);

}  // namespace qrn::gui
