/*
 * Finds strings by identifier and copies them, cut to fit, into a caller's buffer.
 */
#include "platform/ModuleResources.h"

#include <algorithm>

const std::u16string* CModuleResources::FindString(UINT id) const {
  const auto it = strings_.find(id);
  return it == strings_.end() ? nullptr : &it->second;
}

int CModuleResources::LoadString(UINT id, LPWSTR lpBuffer, int cchBufferMax) const {
  const std::u16string* text = FindString(id);
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  if (!text) {
    lpBuffer[0] = 0;
    return 0;
  }
  // With room for 4, "Hello" is cut to 3 characters and the terminator goes to index 3.
  const auto count =
      static_cast<int>(std::min<std::size_t>(text->size(), static_cast<std::size_t>(cchBufferMax - 1)));
  std::copy_n(text->begin(), count, lpBuffer);
  lpBuffer[count] = 0;
  return count;
}
