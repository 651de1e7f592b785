/*
 * Keeps choices in the order they were added and finds them by text through a hash index beside
 * the list. Add asks the index for a duplicate, appends the choice and then records its position;
 * Differs uses the same lookup to find conflicting values. The index must cover every listed
 * choice, so each append has to update it.
 */
#include "server/release/MFChoiceList.h"

#include <functional>

namespace {

// The mask works as a modulo only for a power of two, which holds because sizes start at 16 and
// double.
std::size_t homeOf(std::u16string_view text, std::size_t slots) {
  return std::hash<std::u16string_view>{}(text) & (slots - 1);
}

}  // namespace

const CMFChoice* CMFChoiceList::GetAt(LONG index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &choices_[static_cast<std::size_t>(index)];
}

template <class Visit>
bool CMFChoiceList::anyWithText(std::u16string_view text, Visit visit) const {
  // An index without slots would make the mask wrap around and the probe read out of bounds.
  if (index_.empty()) return false;
  // Choices of one text share their home slot, so all of them lie before the next free slot.
  for (std::size_t slot = homeOf(text, index_.size()); index_[slot] != 0;
       slot = (slot + 1) & (index_.size() - 1)) {
    const CMFChoice& choice = choices_[index_[slot] - 1];
    if (choice.GetText() == text && visit(choice)) return true;
  }
  return false;
}

void CMFChoiceList::grow() { rebuildIndex(index_.empty() ? 16 : index_.size() * 2); }

void CMFChoiceList::rebuildIndex(std::size_t slotCount) {
  std::vector<std::uint32_t> slots(slotCount, 0);
  // Positions start at 1 because 0 marks a free slot.
  for (std::uint32_t position = 1; position <= choices_.size(); ++position) {
    std::size_t slot = homeOf(choices_[position - 1].GetText(), slots.size());
    while (slots[slot] != 0) slot = (slot + 1) & (slots.size() - 1);
    slots[slot] = position;
  }
  index_ = std::move(slots);
}

void CMFChoiceList::Add(const CMFChoice* choice) {
  if (choice) Add(CMFChoice(*choice));
}

void CMFChoiceList::Add(CMFChoice&& choice) {
  const WORD value = choice.GetValue();
  if (anyWithText(choice.GetText(), [&](const CMFChoice& listed) { return listed.GetValue() == value; }))
    return;
  choices_.push_back(std::move(choice));
  // At most half full, so that probes stay short.
  if (choices_.size() * 2 > index_.size()) {
    // Rebuilding also indexes the choice just appended, so nothing is left to insert. The ninth
    // choice gives 18 > 16 and moves the index to 32 slots.
    grow();
    return;
  }
  std::size_t slot = homeOf(choices_.back().GetText(), index_.size());
  while (index_[slot] != 0) slot = (slot + 1) & (index_.size() - 1);
  index_[slot] = static_cast<std::uint32_t>(choices_.size());
}

void CMFChoiceList::Reserve(std::size_t count) {
  if (count == 0) return;
  // For 100 choices in an empty list, 200 > 128 takes the slot count from 16 up to 256.
  const std::size_t total = choices_.size() + count;
  choices_.reserve(total);
  // The index made once at the size it reaches, instead of doubling on the way.
  std::size_t slotCount = index_.empty() ? 16 : index_.size();
  while (total * 2 > slotCount) slotCount *= 2;
  if (slotCount != index_.size()) rebuildIndex(slotCount);
}

void CMFChoiceList::Merge(const CMFChoiceList* other) {
  if (!other) return;
  for (const CMFChoice& choice : other->choices_) Add(&choice);
}

// Texts found in only one list do not count: "A"=0 here against "A"=1 there differs, while an
// extra "B" does not.
BOOL CMFChoiceList::Differs(const CMFChoiceList* other) const {
  if (!other) return FALSE;
  for (const CMFChoice& theirs : other->choices_) {
    const WORD value = theirs.GetValue();
    if (anyWithText(theirs.GetText(), [&](const CMFChoice& mine) { return mine.GetValue() != value; }))
      return TRUE;
  }
  return FALSE;
}
