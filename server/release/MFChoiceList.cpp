#include "server/release/MFChoiceList.h"

const CMFChoice* CMFChoiceList::GetAt(LONG index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return choices_[static_cast<std::size_t>(index)].get();
}

void CMFChoiceList::Add(const CMFChoice* choice) {
  if (!choice) return;
  if (!index_.emplace(choice->GetText(), choice->GetValue()).second) return;
  choices_.push_back(choice->Clone());
}

void CMFChoiceList::Merge(const CMFChoiceList* other) {
  if (!other) return;
  for (const auto& choice : other->choices_) Add(choice.get());
}

BOOL CMFChoiceList::Differs(const CMFChoiceList* other) const {
  if (!other) return FALSE;
  for (const auto& theirs : other->choices_) {
    for (auto it = index_.lower_bound({theirs->GetText(), 0});
         it != index_.end() && it->first == theirs->GetText(); ++it) {
      if (it->second != theirs->GetValue()) return TRUE;
    }
  }
  return FALSE;
}
