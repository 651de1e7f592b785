#include "server/ini/IniSection.h"

#include "server/ini/IniLimits.h"
#include "server/ini/IniText.h"

CIniSection::~CIniSection() {
  CIniKey* key = nullptr;
  for (bool more = keys_.First(&key); more; more = keys_.Next(&key)) delete key;
  keys_.RemoveAll();
}

bool CIniSection::HasName(std::string_view asked) const {
  return IniText::EqualsNoCase(IniText::TrimBlanks(name_), asked);
}

template <typename Match>
CIniKey* CIniSection::findFirst(Match match) {
  CIniKey* key = nullptr;
  for (bool more = keys_.First(&key); more; more = keys_.Next(&key)) {
    if (match(*key)) return key;
  }
  return nullptr;
}

CIniKey* CIniSection::FindForRead(std::string_view askedKey) {
  return findFirst([askedKey](const CIniKey& record) {
    const std::string_view stored(record.key);
    return IniText::EqualsNoCase(stored.substr(0, IniLimits::ValueKept), askedKey);
  });
}

CIniKey* CIniSection::FindExact(std::string_view key) {
  return findFirst([key](const CIniKey& record) { return IniText::EqualsNoCase(record.key, key); });
}

bool CIniSection::DeleteKey(CIniKey* key) {
  if (!keys_.MoveTo(key) || !keys_.RemoveCurrent()) return false;
  delete key;
  return true;
}
