#pragma once
// What the media pages' check boxes are made of: a box named by its resource
// id; the subsystem bit a component box stands for comes from serverMask.

#include <QString>

#include "gui/common/ServerMask.h"
#include "server/typelib/QrnSEServer.h"

class QCheckBox;

namespace qrn::gui {

QCheckBox* checkBoxWithId(int id, const QString& text);

}  // namespace qrn::gui
