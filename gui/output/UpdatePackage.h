#pragma once
// The custom BIOS update package: the template program the GUI carries as its
// own resource "RAW_FILE" 255, written to a file, with the customised flash
// image added to that copy as resource "RAW_FILE" 125 (language neutral).

#include <QString>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace qrn::gui {

// Writes the program's own resource of that type and integer name to `path`,
// replacing the file; false when there is no such resource or the file cannot
// be written.
bool writeResourceToFile(const QString& type, int name, const QString& path);

enum class ResourceAdded {
  Yes,
  WriteFailed,  // the updated executable could not be written (disk full, I/O error)
  Refused,      // the file could not be read, or the executable's resources not updated
};

// Adds the whole contents of `source` to the executable as resource type
// "RAW_FILE", integer `name`, language 0. The executable stays as it was
// unless the answer is Yes.
ResourceAdded addFileAsResource(const QString& source, const QString& executable, int name);

// True when the program carries the template ("RAW_FILE" 255).
bool packageTemplateAvailable();

// The two thin forms of the package.
bool writeTemplateToFile(const QString& path);
ResourceAdded addImageToPackage(const QString& image, const QString& package);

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
