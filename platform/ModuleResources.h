#pragma once
// The string table of a module, as its resources would carry it.

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Types.h"

class CModuleResources {
 public:
  void SetString(UINT id, std::u16string text) { strings_[id] = std::move(text); }
  void Clear() { strings_.clear(); }

  // The string with that identifier, or null.
  const std::u16string* FindString(UINT id) const;
  // As the platform's LoadString: copies at most cchBufferMax - 1 characters
  // and a terminator, and answers the characters copied; 0 for a missing
  // string or a buffer without room.
  int LoadString(UINT id, LPWSTR lpBuffer, int cchBufferMax) const;

 private:
  std::map<UINT, std::u16string> strings_;
};
