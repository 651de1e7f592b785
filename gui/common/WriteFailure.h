#pragma once
// The line a box of a failed output write adds under its own text: the file
// as the system names it and the system's reason, so that the builder knows
// what to fix.

#include <QString>
#include <optional>

#include "platform/files/FileFailure.h"

namespace qrn::gui {

// "<path>: <reason>", as "/media/out.ini: Read-only file system".
QString failureLine(const FileFailure& failure);

// `text`, then `line` on a line of its own; `text` alone when `line` is empty.
QString withLine(const QString& text, const QString& line);

// `text`, then the failure's line on a line of its own; `text` alone without one.
QString withFailureLine(const QString& text, const std::optional<FileFailure>& failure);

// Forgets what an earlier write left, so that a box names only the write it follows.
inline void forgetFileFailure() { takeFileFailure(); }

}  // namespace qrn::gui
