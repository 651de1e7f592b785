#pragma once
// A section record: its name and its key records, in file order, with an
// index of the records by key so that a lookup does not walk them. The
// section owns its key records.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/ini/IniKey.h"
#include "server/ini/LinkedList.h"

class CIniLine;

class CIniSection {
 public:
  explicit CIniSection(std::string name) : name_(std::move(name)) {}
  ~CIniSection();
  CIniSection(const CIniSection&) = delete;
  CIniSection& operator=(const CIniSection&) = delete;

  const std::string& Name() const { return name_; }
  const CLinkedList<CIniKey>& Keys() const { return keys_; }

  // The stored name without its surrounding blanks against the asked name, ignoring case.
  bool HasName(std::string_view asked) const;
  // Links the record after the section's last one; the section then owns it.
  bool AppendKey(CIniKey* key);
  // Lookup of the getters: the stored key's first 79 characters against the asked key.
  CIniKey* FindForRead(std::string_view askedKey);
  // Lookup of the setters: the whole key, ignoring case. A record's key may
  // change only in letter case: its place in the index stays right.
  CIniKey* FindExact(std::string_view key);
  // Unlinks and deletes the record; false when it is not in this section.
  bool DeleteKey(CIniKey* key);

  // The line a new key line goes just before: the line of the section that
  // came next in the file, empty for the last section (its keys go to the
  // end of the file). Sections are only added at the end of the file and
  // their lines stay until the file is cleared, so it stays the next one.
  CLinkedList<CIniLine>::Position NewKeysBefore() const { return newKeysBefore_; }
  void SetNewKeysBefore(CLinkedList<CIniLine>::Position line) { newKeysBefore_ = line; }

 private:
  std::string name_;
  CLinkedList<CIniKey> keys_{"Section"};
  // The records of each key in capitals, in file order: a lookup takes the first.
  std::unordered_map<std::string, std::vector<CIniKey*>> byKey_;
  CLinkedList<CIniLine>::Position newKeysBefore_;
};
