#pragma once
// Copying one file to the media destination, reporting the errno value of a
// failure and on which side it happened, and the message each failure shows.

#include <QString>

#include "platform/files/FileFailure.h"

namespace qrn::gui {

struct CopyResult {
  enum class Side { None, Source, Target };
  int error = 0;  // errno value, 0 when copied
  Side side = Side::None;
  bool ok() const { return error == 0; }
};

// Copies `source` to `target` as every output file is written (replaceFile,
// platform/files/FileReplacement.h): a target that may not be written is
// refused, and the target is replaced only once the whole copy is on disk, so
// a failed or killed copy leaves it as it was. The source must be a regular file. The copy
// keeps the mode of the file it replaces; a new one gets 0666 less the umask.
CopyResult copyMediaFile(const QString& source, const QString& target);

// The failed side's file as the system names it, and the failure's errno.
FileFailure copyFailureOf(const CopyResult& failure, const QString& source, const QString& target);

// The string id of the message for a failed copy ("%s" source, "%s" target):
// a missing destination folder, a full, read-only, busy or vanished medium,
// and anything else.
int copyFailureMessageId(const CopyResult& failure);

}  // namespace qrn::gui
