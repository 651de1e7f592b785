#pragma once
// One element of a compound file held in memory: a stream (its bytes) or a
// storage (its children, in creation order). Names compare without regard to
// case, as the file format does.

#include <memory>
#include <string>
#include <vector>

#include "platform/Guid.h"

struct CompoundElement {
  std::u16string name;
  bool isStorage = false;
  std::vector<BYTE> data;
  std::vector<std::shared_ptr<CompoundElement>> children;
  CLSID clsid{};
  DWORD stateBits = 0;
  bool open = false;     // a stream or storage object is open on it
  bool removed = false;  // destroyed or replaced; objects still open on it are reverted

  static std::shared_ptr<CompoundElement> makeStorage(std::u16string name);
  static std::shared_ptr<CompoundElement> makeStream(std::u16string name);

  std::shared_ptr<CompoundElement> find(std::u16string_view childName) const;
  // Takes the child out of this storage and marks it (and all below it) removed.
  void remove(const std::shared_ptr<CompoundElement>& child);
  // A copy of the whole subtree, with no open marks.
  std::shared_ptr<CompoundElement> deepCopy() const;

  static bool sameName(std::u16string_view a, std::u16string_view b);
  static bool nameLess(std::u16string_view a, std::u16string_view b);
};
