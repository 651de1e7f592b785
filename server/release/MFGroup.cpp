/*
 * Owns a form's questions and its nested forms, and passes searches and pruning on to the subgroup
 * list, which calls back into each nested group. The subgroup list is created with the first
 * subgroup.
 */
#include "server/release/MFGroup.h"

CMFGroup::~CMFGroup() = default;

CMFItem* CMFGroup::GetItem(LONG index) const {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

void CMFGroup::AddItem(std::unique_ptr<CMFItem> item) {
  if (item) items_.push_back(std::move(item));
}

HRESULT CMFGroup::AddSubgroup(std::unique_ptr<CMFGroup> group) {
  if (!group) return E_FAIL;
  if (!subgroups_) subgroups_ = std::make_unique<CMFGroupList>();
  subgroups_->Add(std::move(group));
  return S_OK;
}

HRESULT CMFGroup::FindItem(const CMFItem* item, const CMFItem** found, BOOL recurse) const {
  if (!item || !found) return E_INVALIDARG;
  *found = nullptr;
  for (const auto& own : items_) {
    if (own->IsSameQuestion(*item)) {
      *found = own.get();
      return S_OK;
    }
  }
  // Only the value 1 recurses. No match is still S_OK, so callers must test *found.
  if (recurse == 1 && subgroups_) return subgroups_->FindItem(item, found, recurse);
  return S_OK;
}

HRESULT CMFGroup::Prune() {
  if (!subgroups_) return S_OK;
  const HRESULT hr = subgroups_->Prune();
  if (FAILED(hr)) return hr;
  // While a list exists, HasSubgroups is TRUE and the parent's Prune would keep this group even
  // without items.
  if (subgroups_->GetCount() == 0) subgroups_.reset();
  return S_OK;
}
