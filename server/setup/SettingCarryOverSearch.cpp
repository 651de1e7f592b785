/*
 * Builds the tree and choice lookups from small helpers that fetch a text or a list through an
 * interface getter. Lookups answer S_OK for a match, S_FALSE for none and a failure code
 * otherwise, so callers must compare with S_OK, as SUCCEEDED also accepts "not found". The tree
 * searches look at a group's own settings before its child groups and count levels to stop at the
 * depth limit. Names and keywords are compared exactly, except in offersChoiceLike.
 */
#include "server/setup/SettingCarryOverSearch.h"

#include <algorithm>

#include "platform/TextCase.h"
#include "server/setup/SetupTreeWalk.h"

namespace carry_over {
namespace {

// Compares unit by unit, so texts of different length are never equal: "Auto" matches "AUTO" but
// not "Auto " with a trailing blank.
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return lowerCaseOf(x) == lowerCaseOf(y); });
}

template <class Node>
HRESULT textOf(Node* node, HRESULT (Node::*getter)(BSTR*), CComBSTR& text) {
  if (!node) return E_POINTER;
  // A getter overwrites the pointer it is given without freeing it, so the old string has to go
  // before its address is passed on. listOf releases its list for the same reason.
  text.Empty();
  return (node->*getter)(&text);
}

// S_OK when the node's text through `getter` is `wanted`, S_FALSE when not.
template <class Node>
HRESULT textIs(Node* node, HRESULT (Node::*getter)(BSTR*), std::u16string_view wanted) {
  CComBSTR text;
  const HRESULT hr = textOf(node, getter, text);
  if (FAILED(hr)) return hr;
  return text.view() == wanted ? S_OK : S_FALSE;
}

// A node's list through `getter`; E_POINTER for a null node or when no list comes back.
template <class Node, class List>
HRESULT listOf(Node* node, HRESULT (Node::*getter)(List**), CComPtr<List>& list) {
  if (!node) return E_POINTER;
  list.Release();
  const HRESULT hr = (node->*getter)(&list);
  // Success with a null list becomes a failure here, so callers can use the list after checking
  // only the result.
  if (SUCCEEDED(hr) && !list) return E_POINTER;
  return hr;
}

HRESULT childListOf(IGroupNode* group, CComPtr<IGroupList>& children) {
  return listOf(group, &IGroupNode::get_ChildList, children);
}

HRESULT settingListOf(IGroupNode* group, CComPtr<ISettingList>& settings) {
  return listOf(group, &IGroupNode::get_SettingList, settings);
}

// The first setting of the group itself that `matches` accepts.
template <class Matches>
HRESULT findSettingIn(IGroupNode* group, Matches&& matches, CComPtr<ISettingNode>& found) {
  CComPtr<ISettingList> settings;
  const HRESULT hr = settingListOf(group, settings);
  if (FAILED(hr)) return hr;
  return findInList<ISettingNode>(settings.p, [&](ISettingNode* setting) {
    const HRESULT answer = matches(setting);
    // The reference is kept here because the element is only lent for the visit. S_OK then ends
    // the walk, so the first match in list order wins.
    if (answer == S_OK) found = setting;
    return answer;
  });
}

HRESULT keywordIs(ISettingNode* setting, std::u16string_view keyword) {
  return textIs(setting, &ISettingNode::get_BiosKeyword, keyword);
}

HRESULT nameIs(ISettingNode* setting, std::u16string_view name) {
  return textIs(setting, &ISettingNode::get_Name, name);
}

}  // namespace

HRESULT nameOf(IChoiceNode* choice, CComBSTR& name) { return textOf(choice, &IChoiceNode::get_Name, name); }
HRESULT nameOf(ISettingNode* setting, CComBSTR& name) {
  return textOf(setting, &ISettingNode::get_Name, name);
}
HRESULT nameOf(IGroupNode* group, CComBSTR& name) { return textOf(group, &IGroupNode::get_Name, name); }

HRESULT choiceListOf(ISettingNode* setting, CComPtr<IChoiceList>& choices) {
  return listOf(setting, &ISettingNode::get_ChoiceList, choices);
}

HRESULT currentChoiceOf(ISettingNode* setting, CComPtr<IChoiceNode>& choice) {
  if (!setting) return E_POINTER;
  choice.Release();
  VARIANT_BOOL hasChoices = VARIANT_FALSE;
  HRESULT hr = setting->get_HasChoices(&hasChoices);
  if (FAILED(hr)) return hr;
  // Answered before asking for the current choice, so an empty or invalid choice list reads as
  // "none" and not as an error.
  if (!hasChoices) return S_FALSE;
  hr = setting->get_CurrentChoice(&choice);
  // A setting with choices answers E_FAIL when none of them is current.
  if (hr == E_FAIL || (SUCCEEDED(hr) && !choice)) return S_FALSE;
  // Other success codes are folded into S_OK, because S_FALSE from this function has to mean that
  // there is no choice.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT findChoiceNamed(IChoiceList* choices, std::u16string_view name, CComPtr<IChoiceNode>& found) {
  found.Release();
  return findInList<IChoiceNode>(choices, [&](IChoiceNode* choice) {
    const HRESULT answer = textIs(choice, &IChoiceNode::get_Name, name);
    if (answer == S_OK) found = choice;
    return answer;
  });
}

// Looser than findChoiceNamed: with "AUTO" in the list, "Auto" is offered here but not found
// there. CompareWith can therefore ask for a transfer that TransferChoice answers with S_FALSE,
// and the setting is then marked for review.
HRESULT offersChoiceLike(IChoiceList* choices, std::u16string_view name) {
  return findInList<IChoiceNode>(choices, [&](IChoiceNode* choice) {
    CComBSTR text;
    const HRESULT hr = nameOf(choice, text);
    if (FAILED(hr)) return hr;
    return equalIgnoringCase(text.view(), name) ? S_OK : S_FALSE;
  });
}

namespace {

// The searches below `level` groups of the first root. A child that cannot
// be searched holds no match, but a tree too deep ends the whole search
// (*tooDeep): it would otherwise go on below each sibling again.
HRESULT keywordSearch(IGroupNode* root, std::u16string_view keyword, CComPtr<ISettingNode>& found,
                      std::size_t level, bool& tooDeep) {
  if (!root) return E_POINTER;
  if (setup_tree::pastDeepestTree(level)) {
    tooDeep = true;
    return E_FAIL;
  }
  found.Release();
  HRESULT hr = findSettingIn(
      root, [&](ISettingNode* setting) { return keywordIs(setting, keyword); }, found);
  // Both a match and a failure in the group's own settings end the search of this group; only
  // S_FALSE leads on to the children.
  if (hr != S_FALSE) return hr;
  CComPtr<IGroupList> children;
  if (FAILED(hr = childListOf(root, children))) return hr;
  return findInList<IGroupNode>(children.p, [&](IGroupNode* child) {
    const HRESULT answer = keywordSearch(child, keyword, found, level + 1, tooDeep);
    // Tested before the answer is looked at, since E_FAIL alone does not tell a tree too deep from
    // a child that merely failed. The flag makes each level above stop in turn, while an ordinary
    // failure becomes S_FALSE and the next sibling is tried.
    if (tooDeep) return E_FAIL;
    return answer == S_OK ? S_OK : S_FALSE;
  });
}

HRESULT nameSearch(IGroupNode* root, std::u16string_view groupName, std::u16string_view settingName,
                   CComPtr<ISettingNode>& found, std::size_t level) {
  if (!root) return E_POINTER;
  if (setup_tree::pastDeepestTree(level)) return E_FAIL;
  found.Release();
  CComBSTR name;
  HRESULT hr = nameOf(root, name);
  if (FAILED(hr)) return hr;
  // The name only decides whether this group's settings are examined; its children are searched
  // either way. If two groups are called "Boot" and the first lacks the setting, the second is
  // still reached.
  if (name.view() == groupName) {
    hr = findSettingIn(
        root, [&](ISettingNode* setting) { return nameIs(setting, settingName); }, found);
    if (hr != S_FALSE) return hr;
  }
  CComPtr<IGroupList> children;
  if (FAILED(hr = childListOf(root, children))) return hr;
  return findInList<IGroupNode>(children.p, [&](IGroupNode* child) {
    // Passed on unchanged, so in contrast to keywordSearch a failing child ends the whole search.
    return nameSearch(child, groupName, settingName, found, level + 1);
  });
}

}  // namespace

// An empty keyword would match the first setting that has none; FindMatch calls this only when its
// own keyword is not empty.
HRESULT findByKeyword(IGroupNode* root, std::u16string_view keyword, CComPtr<ISettingNode>& found) {
  bool tooDeep = false;
  const HRESULT hr = keywordSearch(root, keyword, found, 0, tooDeep);
  if (tooDeep) found.Release();
  return tooDeep ? E_FAIL : hr;
}

HRESULT findByName(IGroupNode* root, std::u16string_view groupName, std::u16string_view settingName,
                   CComPtr<ISettingNode>& found) {
  return nameSearch(root, groupName, settingName, found, 0);
}

}  // namespace carry_over
