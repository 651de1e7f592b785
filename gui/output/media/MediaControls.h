#pragma once
// What the media pages' check boxes are made of: a box named by its resource
// id, and the subsystem bit a component box stands for, asked of the server.

#include <QString>

#include "server/typelib/QrnSEServer.h"

class QCheckBox;

namespace qrn::gui {

QCheckBox* checkBoxWithId(int id, const QString& text);

using SubsystemMaskGetter = HRESULT (IServer::*)(LONG*);
// Raises ComError when the server cannot answer.
LONG subsystemBit(IServer* server, SubsystemMaskGetter get);

}  // namespace qrn::gui
