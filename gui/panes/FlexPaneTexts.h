#pragma once
// The modules pane's texts that follow from the model: the space left in the
// image as the status bar shows it, and the question asked when putting a
// module in or taking it out changes other modules too.

#include <QColor>
#include <QString>
#include <QStringList>

#include "platform/Types.h"

namespace qrn::gui {

struct SpaceRemainingText {
  QString text;
  QColor color;
};

// Kilobytes (truncated toward zero) from 1024 bytes on and from -1024 down,
// bytes between; red when negative, black otherwise.
SpaceRemainingText spaceRemainingText(LONG bytes);

// The confirmation for the clicked module's change, listing the modules the
// engine added and removed with it; empty when neither list has any.
QString moduleChangeQuestion(bool adding, const QString& clickedModule, const QStringList& added,
                             const QStringList& removed);

}  // namespace qrn::gui
