#pragma once
// The walk over a fan-control tree that the workspace's review marks and a
// move to another release share: for each group its child groups first,
// recursively, then its own settings.

#include <functional>
#include <vector>

#include "server/typelib/QrnSEServer.h"

// The groups from the root down to the setting's own group (root first).
using ThermGroupPath = std::vector<IThermGroup*>;
using ThermSettingVisitor = std::function<HRESULT(const ThermGroupPath& groups, IThermSetting* setting)>;

// Visits every setting of the tree; the first failing call ends the walk
// with its failure. A missing tree or list is E_FAIL.
HRESULT walkThermSettings(ITherm* therm, const ThermSettingVisitor& visit);
