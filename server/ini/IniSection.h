#pragma once
// A section record: its name and its key records, in file order. The section
// owns its key records.

#include <string>
#include <string_view>

#include "server/ini/IniKey.h"
#include "server/ini/LinkedList.h"

class CIniSection {
 public:
  explicit CIniSection(std::string name) : name_(std::move(name)) {}
  ~CIniSection();
  CIniSection(const CIniSection&) = delete;
  CIniSection& operator=(const CIniSection&) = delete;

  const std::string& Name() const { return name_; }
  CLinkedList<CIniKey>& Keys() { return keys_; }

  // The stored name without its surrounding blanks against the asked name, ignoring case.
  bool HasName(std::string_view asked) const;
  // Lookup of the getters: the stored key's first 79 characters against the asked key.
  CIniKey* FindForRead(std::string_view askedKey);
  // Lookup of the setters: the whole key, ignoring case.
  CIniKey* FindExact(std::string_view key);
  // Unlinks and deletes the record; false when it is not in this section.
  bool DeleteKey(CIniKey* key);

 private:
  template <typename Match>
  CIniKey* findFirst(Match match);

  std::string name_;
  CLinkedList<CIniKey> keys_{"Section"};
};
