#include "server/ini/IniSection.h"

#include <algorithm>

#include "server/ini/IniLimits.h"
#include "server/ini/IniText.h"

// Keys are read and set only shorter than the key buffer, so a getter's cut
// to 79 characters never shortens a stored key: both lookups are one.
static_assert(IniLimits::KeyBuffer - 1 <= IniLimits::ValueKept);

CIniSection::~CIniSection() {
  CIniKey* key = nullptr;
  for (bool more = keys_.First(&key); more; more = keys_.Next(&key)) delete key;
  keys_.RemoveAll();
}

bool CIniSection::HasName(std::string_view asked) const {
  return IniText::EqualsNoCase(IniText::TrimBlanks(name_), asked);
}

bool CIniSection::AppendKey(CIniKey* key) {
  std::vector<CIniKey*>& records = byKey_[IniText::UpperCase(key->key)];
  records.push_back(key);
  if (keys_.Append(key)) return true;
  records.pop_back();
  return false;
}

CIniKey* CIniSection::FindForRead(std::string_view askedKey) {
  return askedKey.size() > IniLimits::ValueKept ? nullptr : FindExact(askedKey);
}

CIniKey* CIniSection::FindExact(std::string_view key) {
  const auto found = byKey_.find(IniText::UpperCase(key));
  return found == byKey_.end() || found->second.empty() ? nullptr : found->second.front();
}

bool CIniSection::DeleteKey(CIniKey* key) {
  const std::string indexed = IniText::UpperCase(key->key);  // before anything changes: it may throw
  if (!keys_.MoveTo(key) || !keys_.RemoveCurrent()) return false;
  const auto found = byKey_.find(indexed);
  if (found != byKey_.end()) {
    std::erase(found->second, key);
    if (found->second.empty()) byKey_.erase(found);
  }
  delete key;
  return true;
}
