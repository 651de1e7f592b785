#pragma once
// The ordered choices of one setup question. A choice equal in text and value
// to one already listed is not added twice.

#include <cstdint>
#include <string_view>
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
  // Appends the choice unless one with the same text and value is listed.
  void Add(const CMFChoice* choice);
  void Add(CMFChoice&& choice);
  // Room for `count` more choices, for a builder that knows how many it adds.
  void Reserve(std::size_t count);
  void Merge(const CMFChoiceList* other);
  // TRUE when a choice here and one of the other list share a text but not a value.
  BOOL Differs(const CMFChoiceList* other) const;

 private:
  // Calls visit(choice) for the listed choices whose text is `text` (and
  // some others) until it answers true; answers whether one did.
  template <class Visit>
  bool anyWithText(std::u16string_view text, Visit visit) const;
  void grow();
  void rebuildIndex(std::size_t slotCount);

  // Held by value, one allocation for all: a choice's address holds only
  // until the next one is added.
  std::vector<CMFChoice> choices_;
  // The choices by their text's hash, open addressing with linear probes
  // (position + 1, 0 for a free slot): numeric questions carry up to 65,536
  // choices, and a node per choice would double what building them allocates.
  std::vector<std::uint32_t> index_;
};
