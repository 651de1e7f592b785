#pragma once
// The ordered choices of one setup question. A choice equal in text and value
// to one already listed is not added twice.

#include <cstdint>
#include <memory>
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
  // Appends a copy unless a choice with the same text and value is listed.
  void Add(const CMFChoice* choice);
  void Merge(const CMFChoiceList* other);
  // TRUE when a choice here and one of the other list share a text but not a value.
  BOOL Differs(const CMFChoiceList* other) const;

 private:
  // Calls visit(choice) for the listed choices whose text is `text` (and
  // some others) until it answers true; answers whether one did.
  template <class Visit>
  bool anyWithText(std::u16string_view text, Visit visit) const;
  void grow();

  std::vector<std::unique_ptr<CMFChoice>> choices_;
  // The choices by their text's hash, open addressing with linear probes
  // (position + 1, 0 for a free slot): numeric questions carry up to 65,536
  // choices, and a node per choice would double what building them allocates.
  std::vector<std::uint32_t> index_;
};
