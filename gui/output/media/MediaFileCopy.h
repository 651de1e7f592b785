#pragma once
// Copying one file to the media destination, reporting the errno value of a
// failure and on which side it happened, and the message each failure shows.

#include <QString>

namespace qrn::gui {

struct CopyResult {
  enum class Side { None, Source, Target };
  int error = 0;  // errno value, 0 when copied
  Side side = Side::None;
  bool ok() const { return error == 0; }
};

// Copies `source` to `target` through a temporary file in the target's folder,
// renamed over the target once complete, so a failed copy leaves the target as
// it was. The source must be a regular file. The copy gets the source's
// permission bits where the destination keeps them (FAT does not).
CopyResult copyMediaFile(const QString& source, const QString& target);

// The string id of the message for a failed copy ("%s" source, "%s" target):
// a missing destination folder, a full, read-only, busy or vanished medium,
// and anything else.
int copyFailureMessageId(const CopyResult& failure);

}  // namespace qrn::gui
