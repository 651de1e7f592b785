// Carrying the user's setup settings over to the tree of another release:
// each new setting finds its old counterpart, takes over its current choice
// and lock and hide marks where the choices still fit, and is marked for
// review where they do not or where the old value was not the default.

#include <new>

#include "server/setup/Config.h"
#include "server/setup/SettingCarryOverSearch.h"
#include "server/setup/SettingNode.h"
#include "server/setup/SetupTreeWalk.h"

using namespace carry_over;

namespace {

constexpr DWORD kNeedsReview = 1;
constexpr DWORD kTakeChoice = 2;

HRESULT carryOverSetting(CSettingNode* setting, IGroupNode* oldRoot, IGroupNode* group) {
  CComPtr<ISettingNode> old;
  HRESULT hr = setting->FindMatch(oldRoot, group, &old);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    setting->m_bNeedsReview = VARIANT_TRUE;
    return S_OK;
  }
  DWORD flags = 0;
  if (FAILED(hr = setting->CompareWith(old, &flags))) return hr;
  if (flags & kNeedsReview) setting->m_bNeedsReview = VARIANT_TRUE;
  if (flags & kTakeChoice) {
    if (FAILED(hr = setting->TransferChoice(old))) return hr;
    if (hr == S_FALSE) setting->m_bNeedsReview = VARIANT_TRUE;
  }
  return S_OK;
}

// Child groups first, then the group's own settings, in list order.
HRESULT carryOverGroup(IGroupNode* group, IGroupNode* oldRoot, std::size_t level = 0) {
  if (setup_tree::pastDeepestTree(level)) return E_FAIL;
  CComPtr<IGroupList> children;
  HRESULT hr = group->get_ChildList(&children);
  if (FAILED(hr)) return hr;
  hr = walkList<IGroupNode>(children.p,
                            [&](IGroupNode* child) { return carryOverGroup(child, oldRoot, level + 1); });
  if (FAILED(hr)) return hr;
  CComPtr<ISettingList> settings;
  if (FAILED(hr = group->get_SettingList(&settings))) return hr;
  return walkList<ISettingNode>(settings.p, [&](ISettingNode* setting) {
    // Every setting of a configuration's own tree is a CSettingNode: the
    // build and the loader create nothing else.
    return carryOverSetting(static_cast<CSettingNode*>(setting), oldRoot, group);
  });
}

}  // namespace

HRESULT CConfig::CarryOverSettings(IGroupNode* pOldRoot) {
  if (!pOldRoot) return E_POINTER;
  if (!m_spDataTree) return E_FAIL;
  try {
    const HRESULT hr = carryOverGroup(m_spDataTree, pOldRoot);
    return FAILED(hr) ? hr : S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::FindMatch(IGroupNode* pOldRoot, IGroupNode* pNewGroup, ISettingNode** ppOldSetting) {
  if (!ppOldSetting) return E_POINTER;
  *ppOldSetting = nullptr;
  if (!pOldRoot || !pNewGroup) return E_POINTER;
  try {
    CComPtr<ISettingNode> found;
    HRESULT hr = S_OK;
    VARIANT_BOOL oldHasKeywords = VARIANT_FALSE;
    if (m_bstrBiosKeyword.Length() > 0 && FAILED(hr = setup_tree::hasKeyword(pOldRoot, &oldHasKeywords)))
      return hr;
    if (oldHasKeywords) {
      hr = findByKeyword(pOldRoot, m_bstrBiosKeyword.view(), found);
    } else {
      CComBSTR groupName;
      if (FAILED(hr = nameOf(pNewGroup, groupName))) return hr;
      hr = findByName(pOldRoot, groupName.view(), m_bstrName.view(), found);
    }
    if (hr != S_OK) return hr;
    *ppOldSetting = found.Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::CompareChoices(ISettingNode* pOldSetting, BYTE* pbSameSet, BYTE* pbOffered) {
  if (!pOldSetting || !pbSameSet || !pbOffered) return E_POINTER;
  *pbSameSet = 0;
  *pbOffered = 0;
  try {
    VARIANT_BOOL newHasChoices = VARIANT_FALSE, oldHasChoices = VARIANT_FALSE;
    HRESULT hr = get_HasChoices(&newHasChoices);
    if (SUCCEEDED(hr)) hr = pOldSetting->get_HasChoices(&oldHasChoices);
    if (FAILED(hr) || !newHasChoices || !oldHasChoices) return hr;

    CComPtr<IChoiceList> newChoices, oldChoices;
    CComPtr<IChoiceNode> oldCurrent;
    if (FAILED(hr = choiceListOf(this, newChoices)) || FAILED(hr = choiceListOf(pOldSetting, oldChoices)))
      return hr;
    // An old setting without a current choice offers nothing to take over.
    if (FAILED(hr = currentChoiceOf(pOldSetting, oldCurrent))) return hr;
    if (hr == S_OK) {
      CComBSTR currentName;
      if (FAILED(hr = nameOf(oldCurrent, currentName))) return hr;
      if (FAILED(hr = offersChoiceLike(newChoices, currentName.view()))) return hr;
      *pbOffered = hr == S_OK ? 1 : 0;
    }

    LONG newCount = 0, oldCount = 0;
    if (FAILED(hr = newChoices->get_Count(&newCount)) || FAILED(hr = oldChoices->get_Count(&oldCount)))
      return hr;
    if (newCount != oldCount) return S_OK;
    // The sets agree when every old choice is still offered under its name.
    hr = findInList<IChoiceNode>(oldChoices.p, [&](IChoiceNode* oldChoice) {
      CComBSTR name;
      HRESULT answer = nameOf(oldChoice, name);
      if (FAILED(answer)) return answer;
      answer = offersChoiceLike(newChoices, name.view());
      if (FAILED(answer)) return answer;
      return answer == S_OK ? S_FALSE : S_OK;  // "found" here is a missing choice
    });
    if (FAILED(hr)) return hr;
    *pbSameSet = hr == S_FALSE ? 1 : 0;
    return S_OK;
  } catch (const std::bad_alloc&) {
    *pbSameSet = 0;
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::CompareWith(ISettingNode* pOldSetting, DWORD* pdwFlags) {
  if (!pOldSetting || !pdwFlags) return E_POINTER;
  *pdwFlags = 0;
  try {
    BYTE sameSet = 0, offered = 0;
    HRESULT hr = CompareChoices(pOldSetting, &sameSet, &offered);
    if (FAILED(hr)) return hr;
    CComPtr<IChoiceNode> oldCurrent;
    if (FAILED(hr = currentChoiceOf(pOldSetting, oldCurrent))) return hr;
    VARIANT_BOOL oldIsDefault = VARIANT_FALSE;
    if (hr == S_OK && FAILED(hr = oldCurrent->get_Default(&oldIsDefault))) return hr;

    DWORD flags = offered == 1 ? kTakeChoice : kNeedsReview;
    if (sameSet == 0) flags |= kNeedsReview;
    if (oldIsDefault != VARIANT_TRUE) flags |= kNeedsReview;
    *pdwFlags = flags;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::TransferChoice(ISettingNode* pOldSetting) {
  if (!pOldSetting) return E_POINTER;
  try {
    CComPtr<IChoiceNode> oldCurrent;
    HRESULT hr = currentChoiceOf(pOldSetting, oldCurrent);
    if (hr != S_OK) return hr;
    CComBSTR currentName;
    if (FAILED(hr = nameOf(oldCurrent, currentName))) return hr;

    // The user's marks come over as they are: the release decides later
    // whether they can be written.
    VARIANT_BOOL hidden = VARIANT_FALSE, locked = VARIANT_FALSE;
    if (FAILED(hr = pOldSetting->get_Hidden(&hidden)) || FAILED(hr = pOldSetting->get_Locked(&locked)))
      return hr;
    m_bHidden = hidden;
    m_bLocked = locked;

    CComPtr<IChoiceNode> match;
    if (FAILED(hr = findChoiceNamed(m_spChoiceList, currentName.view(), match))) return hr;
    if (hr == S_FALSE) return S_FALSE;
    return put_CurrentChoice(match);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
