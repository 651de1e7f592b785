#pragma once
// One group of the form model (see MFGroupList.h): a setup form with its
// questions and the forms nested under it.

#include <memory>
#include <string>
#include <vector>

#include "server/release/MFGroupList.h"
#include "server/release/MFItem.h"

class CMFGroup {
 public:
  CMFGroup() = default;
  explicit CMFGroup(std::u16string name) : name_(std::move(name)) {}
  virtual ~CMFGroup();
  CMFGroup(const CMFGroup&) = delete;
  CMFGroup& operator=(const CMFGroup&) = delete;

  const std::u16string& GetName() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }

  LONG GetItemCount() const { return static_cast<LONG>(items_.size()); }
  CMFItem* GetItem(LONG index) const;
  // A null item is ignored.
  void AddItem(std::unique_ptr<CMFItem> item);

  // TRUE once a subgroup list exists.
  BOOL HasSubgroups() const { return subgroups_ ? TRUE : FALSE; }
  CMFGroupList* GetSubgroups() const { return subgroups_.get(); }
  HRESULT AddSubgroup(std::unique_ptr<CMFGroup> group);
  // Hands the subgroup list over and leaves the group without one.
  std::unique_ptr<CMFGroupList> TakeSubgroups() { return std::move(subgroups_); }

  LONG IsOrderedList() const { return orderedList_; }
  void SetOrderedList(LONG orderedList) { orderedList_ = orderedList; }

  // The first item that is the same question; with recurse, subgroups are searched too.
  HRESULT FindItem(const CMFItem* item, const CMFItem** found, BOOL recurse) const;
  // Prunes the subgroups and drops the subgroup list when it ends up empty.
  HRESULT Prune();

 private:
  std::u16string name_;
  std::unique_ptr<CMFGroupList> subgroups_;
  std::vector<std::unique_ptr<CMFItem>> items_;
  LONG orderedList_ = 0;
};
