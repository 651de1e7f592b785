#pragma once
// A form with a title, whose group waits to be placed in the hierarchy. The
// entries are known from the forms alone, before any group is built.

#include <cstddef>
#include <memory>
#include <vector>

#include "server/release/IfrRecords.h"
#include "server/release/MFGroup.h"

struct CFormEntry {
  const ifr::Form* form = nullptr;   // in the forms database's tables
  std::size_t formSet = 0;           // the index of the form's table
  std::unique_ptr<CMFGroup> group;   // built from the form; moved into the model when placed
  CMFGroup* groupInModel = nullptr;  // the group, wherever it lives
  ifr::FormKey key;
  std::vector<ifr::FormKey> references;
};
