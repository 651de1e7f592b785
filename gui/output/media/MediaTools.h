#pragma once
// Where a media run's files come from and go to: the DOS configuration tool
// named by the product key, the flash utility beside the release, and the
// destination a new sheet starts with.

#include <QString>
#include <optional>

namespace qrn::gui {

inline constexpr char kDosToolName[] = "quarnex.exe";
inline constexpr char kFlashUtilityName[] = "ombrel.exe";
inline constexpr char kFlexFlashUtilityName[] = "ombrel2.exe";

// "quarnex.exe" in the product key's "DOS Location" (taken whole), found
// without regard to case; none without the key, the value or the file.
std::optional<QString> dosToolFromProductKey();
// "quarnex.exe" in `folder`, found without regard to case.
std::optional<QString> dosToolIn(const QString& folder);

// The flash utility's file name for a folder: "ombrel2.exe" for a release with
// optional modules when the folder holds it, else "ombrel.exe".
QString flashUtilityNameIn(const QString& folder, bool modulesRelease);
// The existing file of that name in `folder` (found without regard to case).
std::optional<QString> existingFileIn(const QString& folder, const QString& name);
// The existing file a path names, found component by component without regard to case.
std::optional<QString> existingFile(const QString& path);

// The first mounted volume under /media/$USER or /run/media/$USER, else the
// home folder; always with a trailing "/".
QString defaultMediaDestination();

// The folder of a path (either separator), ending with a separator; empty for a bare name.
QString folderOf(const QString& path);
// The file name and extension of a path (either separator).
QString fileNameOf(const QString& path);
// The folder with a separator at its end.
QString withTrailingSeparator(const QString& folder);

}  // namespace qrn::gui
