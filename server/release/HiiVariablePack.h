#pragma once
// One firmware variable exported with the setup forms: its head, name and
// default contents.

#include <string>
#include <vector>

#include "platform/Guid.h"
#include "platform/Types.h"

struct CHiiVariablePack {
  DWORD length = 0;
  WORD type = 0;
  GUID guid{};
  DWORD nameLength = 0;
  WORD variableId = 0;
  std::u16string name;
  std::vector<BYTE> contents;

  // Two records name the same variable when they are one record, or when
  // neither carries default contents and their heads and names agree.
  static bool IsSame(const CHiiVariablePack* a, const CHiiVariablePack* b) {
    if (a == b) return true;
    if (!a || !b || !a->contents.empty() || !b->contents.empty()) return false;
    return a->name == b->name && a->length == b->length && a->type == b->type && a->guid == b->guid &&
           a->variableId == b->variableId && a->nameLength == b->nameLength;
  }
};
