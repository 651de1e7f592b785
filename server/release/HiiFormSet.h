#pragma once
// One data table of the forms export: its variables, string packs (one per
// language) and IFR forms.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Guid.h"
#include "server/release/HiiVariablePack.h"
#include "server/release/IfrRecords.h"

struct CHiiStringPack {
  std::u16string language;  // "eng", or "uqi" for the question identifier strings
  std::u16string printableLanguage;
  DWORD attributes = 0;
  std::vector<std::u16string> strings;  // indexed by string token
};

struct CHiiFormSet {
  std::optional<ifr::Forms> ifr;
  std::vector<CHiiStringPack> stringPacks;
  // Held by pointer: the form model's items point at them.
  std::vector<std::unique_ptr<CHiiVariablePack>> variablePacks;
  DWORD declaredVariablePackCount = 0;
  GUID packageGuid{};
  bool parsed = false;

  // The first variable of this table with the given vendor GUID, or null.
  const CHiiVariablePack* FindVariable(const GUID& guid) const {
    for (const auto& pack : variablePacks)
      if (pack->guid == guid) return pack.get();
    return nullptr;
  }
};
