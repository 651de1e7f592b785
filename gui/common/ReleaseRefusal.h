#pragma once
// The box text for a release the server refused to create a workspace from
// or to move one to: a release with too many setup choices is named in it;
// every other code keeps the caller's message.

#include <QString>

#include "platform/HResult.h"

namespace qrn::gui {

QString releaseRefusalText(HRESULT code, int message, const QString& releaseFile);

}  // namespace qrn::gui
