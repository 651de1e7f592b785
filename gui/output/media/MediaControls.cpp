/*
 * Builds a check box whose object name is its numeric resource id in decimal digits.
 */
#include "gui/output/media/MediaControls.h"

#include <QCheckBox>

#include "gui/common/ComHelpers.h"

namespace qrn::gui {

QCheckBox* checkBoxWithId(int id, const QString& text) {
  auto* check = new QCheckBox(text);
  check->setObjectName(QString::number(id));
  return check;
}

}  // namespace qrn::gui
