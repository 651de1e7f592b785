#pragma once
// The form model of a release, as read by the setup tree builder.
//
//   CMFGroupList  ordered groups (top level, or a group's subgroups)
//   CMFGroup      one setup form: name, items, optional subgroup list;
//                 IsOrderedList() marks a group made from an ordered-list question
//   CMFItem       one question: prompt, help, choices, variable location,
//                 lock (grey-out) and hide (suppress) locations
//   CMFChoiceList / CMFChoice  the choices with text, value and default flag
//
// Each level owns what it lists (std::unique_ptr). Items point at the
// CHiiVariablePack records of the forms database, so the model is valid only
// while the map reader that built it lives.

#include <memory>
#include <vector>

#include "platform/HResult.h"

class CMFGroup;
class CMFItem;

class CMFGroupList {
 public:
  CMFGroupList();
  virtual ~CMFGroupList();
  CMFGroupList(const CMFGroupList&) = delete;
  CMFGroupList& operator=(const CMFGroupList&) = delete;

  LONG GetCount() const { return static_cast<LONG>(groups_.size()); }
  CMFGroup* GetAt(LONG index) const;
  // -1 for a null group, else 0.
  LONG Add(std::unique_ptr<CMFGroup> group);
  // The group leaves the list; ownership goes to *removed when given, else it is deleted.
  // E_INVALIDARG for a negative index or one above the count; the count itself changes nothing.
  HRESULT RemoveAt(LONG index, std::unique_ptr<CMFGroup>* removed = nullptr);
  // Prunes every group and deletes the ones left without items and subgroups.
  HRESULT Prune();
  HRESULT FindItem(const CMFItem* item, const CMFItem** found, BOOL recurse) const;
  LONG CountLockable() const;
  LONG CountHideable() const;

 private:
  std::vector<std::unique_ptr<CMFGroup>> groups_;
};
