#pragma once
// A form that yielded a group, waiting to be placed in the hierarchy.

#include <memory>
#include <vector>

#include "server/release/IfrRecords.h"
#include "server/release/MFGroup.h"

struct CFormEntry {
  std::unique_ptr<CMFGroup> group;   // moved into the model when placed
  CMFGroup* groupInModel = nullptr;  // the group, wherever it lives
  ifr::FormKey key;
  std::vector<ifr::FormKey> references;
};
