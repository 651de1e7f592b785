#pragma once
// The custom BIOS update package: the template program the GUI carries as its
// own resource "RAW_FILE" 255, with the customised flash image added as
// resource "RAW_FILE" 125 (language neutral), built in memory and written
// whole by the one file write (platform/files/FileReplacement.h).

#include <QString>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace qrn::gui {

// True when the program carries the template ("RAW_FILE" 255).
bool packageTemplateAvailable();

// The package for `image`, built in memory: the template with the image added
// as "RAW_FILE" 125; false when there is no template or it takes no resource.
bool buildPackage(std::span<const BYTE> image, std::vector<BYTE>& package);

enum class PackageWritten {
  Yes,
  WriteFailed,  // the file could not be written; the failure is noted (platform/files/FileFailure.h)
  Refused,      // the image could not be read, or the template not updated
};

// Writes the package holding the image file `image` to `target` whole: the
// target is replaced only once the new package is complete on disk.
PackageWritten writeUpdatePackage(const QString& image, const QString& target);

}  // namespace qrn::gui
