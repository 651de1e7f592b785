#include "gui/output/media/MediaControls.h"

#include <QCheckBox>

#include "gui/common/ComHelpers.h"

namespace qrn::gui {

QCheckBox* checkBoxWithId(int id, const QString& text) {
  auto* check = new QCheckBox(text);
  check->setObjectName(QString::number(id));
  return check;
}

LONG subsystemBit(IServer* server, SubsystemMaskGetter get) {
  LONG value = 0;
  check((checkPointer(server)->*get)(&value));
  return value;
}

}  // namespace qrn::gui
