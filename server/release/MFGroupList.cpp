/*
 * Owns an ordered list of groups and runs searches, pruning and counts through the tree below it.
 * FindItem and Prune alternate with the methods of the same name in the group class until a group
 * has no subgroups, while the counts recurse through a shared helper.
 */
#include "server/release/MFGroupList.h"

#include "server/release/MFGroup.h"

CMFGroupList::CMFGroupList() = default;
CMFGroupList::~CMFGroupList() = default;

CMFGroup* CMFGroupList::GetAt(LONG index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return groups_[static_cast<std::size_t>(index)].get();
}

LONG CMFGroupList::Add(std::unique_ptr<CMFGroup> group) {
  if (!group) return -1;
  groups_.push_back(std::move(group));
  return 0;
}

HRESULT CMFGroupList::RemoveAt(LONG index, std::unique_ptr<CMFGroup>* removed) {
  if (index < 0 || index > GetCount()) return E_INVALIDARG;
  if (index == GetCount()) return S_OK;
  auto it = groups_.begin() + index;
  // Ownership must move out before the erase, which would otherwise delete the group.
  if (removed) *removed = std::move(*it);
  groups_.erase(it);
  return S_OK;
}

HRESULT CMFGroupList::Prune() {
  for (std::size_t i = 0; i < groups_.size();) {
    CMFGroup& group = *groups_[i];
    // Subgroups go first, so a group that becomes empty through this is removed in the same pass.
    const HRESULT hr = group.Prune();
    if (FAILED(hr)) return hr;
    // Erasing moves the next group into position i, so i advances only when the group stays.
    if (group.GetItemCount() == 0 && !group.HasSubgroups())
      groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  return S_OK;
}

HRESULT CMFGroupList::FindItem(const CMFItem* item, const CMFItem** found, BOOL recurse) const {
  if (!item || !found) return E_INVALIDARG;
  *found = nullptr;
  for (const auto& group : groups_) {
    const HRESULT hr = group->FindItem(item, found, recurse);
    // The first match in list order wins, and a group's own subgroups are searched before the next
    // group.
    if (FAILED(hr) || *found) return hr;
  }
  return S_OK;
}

namespace {
// The test must answer -1 for a match, as IsLockable and IsHideable do; a test returning 1 would
// count nothing.
template <typename Test>
LONG countItems(const CMFGroupList& list, Test test) {
  LONG count = 0;
  for (LONG g = 0; g < list.GetCount(); ++g) {
    // Null groups and items are refused when added, so neither needs a check here.
    const CMFGroup* group = list.GetAt(g);
    for (LONG i = 0; i < group->GetItemCount(); ++i)
      if (test(*group->GetItem(i)) == -1) ++count;
    if (group->HasSubgroups()) count += countItems(*group->GetSubgroups(), test);
  }
  return count;
}
}  // namespace

LONG CMFGroupList::CountLockable() const {
  return countItems(*this, [](const CMFItem& item) { return item.IsLockable(); });
}

LONG CMFGroupList::CountHideable() const {
  return countItems(*this, [](const CMFItem& item) { return item.IsHideable(); });
}
