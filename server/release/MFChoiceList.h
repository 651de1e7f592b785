#pragma once
// The ordered choices of one setup question. A choice equal in text and value
// to one already listed is not added twice.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/release/MFChoice.h"

class CMFChoiceList {
 public:
  CMFChoiceList() = default;
  virtual ~CMFChoiceList() = default;
  CMFChoiceList(CMFChoiceList&&) = default;
  CMFChoiceList& operator=(CMFChoiceList&&) = default;

  LONG GetCount() const { return static_cast<LONG>(choices_.size()); }
  const CMFChoice* GetAt(LONG index) const;
  // Appends a copy unless a choice with the same text and value is listed.
  void Add(const CMFChoice* choice);
  void Merge(const CMFChoiceList* other);
  // TRUE when a choice here and one of the other list share a text but not a value.
  BOOL Differs(const CMFChoiceList* other) const;

 private:
  std::vector<std::unique_ptr<CMFChoice>> choices_;
  // Index of {text, value}: numeric questions can carry 65536 choices.
  std::set<std::pair<std::u16string, WORD>> index_;
};
