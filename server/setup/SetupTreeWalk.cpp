#include "server/setup/SetupTreeWalk.h"

#include "platform/ComBSTR.h"
#include "server/common/ListWalk.h"

namespace setup_tree {
namespace {

enum class Order { kChildrenFirst, kSettingsFirst };

// Visits every setting under `group`; a visit answers S_OK to go on, S_FALSE
// to stop the whole walk (which then answers S_FALSE), or a failure.
template <class Visit>
HRESULT walkSettings(IGroupNode* group, Order order, Visit& visit, std::size_t level = 0) {
  if (!group) return E_POINTER;
  if (pastDeepestTree(level)) return E_FAIL;
  auto children = [&]() -> HRESULT {
    CComPtr<IGroupList> list;
    const HRESULT hr = group->get_ChildList(&list);
    if (FAILED(hr)) return hr;
    return walkList<IGroupNode>(
        list.p, [&](IGroupNode* child) { return walkSettings(child, order, visit, level + 1); });
  };
  auto settings = [&]() -> HRESULT {
    CComPtr<ISettingList> list;
    const HRESULT hr = group->get_SettingList(&list);
    if (FAILED(hr)) return hr;
    return walkList<ISettingNode>(list.p, visit);
  };
  const HRESULT first = order == Order::kChildrenFirst ? children() : settings();
  if (first != S_OK) return first;
  return order == Order::kChildrenFirst ? settings() : children();
}

}  // namespace

HRESULT restoreDefaults(IGroupNode* group) {
  auto visit = [](ISettingNode* setting) { return setting->RestoreTavixDefaultChoice(); };
  return walkSettings(group, Order::kChildrenFirst, visit);
}

HRESULT needsReview(IGroupNode* group) {
  auto visit = [](ISettingNode* setting) -> HRESULT {
    VARIANT_BOOL review = VARIANT_FALSE;
    const HRESULT hr = setting->get_NeedsReview(&review);
    if (FAILED(hr)) return hr;
    return review == VARIANT_TRUE ? S_FALSE : S_OK;
  };
  const HRESULT hr = walkSettings(group, Order::kSettingsFirst, visit);
  if (FAILED(hr)) return hr;
  return hr == S_FALSE ? S_OK : S_FALSE;
}

HRESULT clearReviewFlags(IGroupNode* group) {
  auto visit = [](ISettingNode* setting) { return setting->put_NeedsReview(VARIANT_FALSE); };
  return walkSettings(group, Order::kChildrenFirst, visit);
}

HRESULT clearLockHide(IGroupNode* group) {
  auto visit = [](ISettingNode* setting) -> HRESULT {
    const HRESULT hr = setting->put_Locked(VARIANT_FALSE);
    if (FAILED(hr)) return hr;
    return setting->put_Hidden(VARIANT_FALSE);
  };
  return walkSettings(group, Order::kSettingsFirst, visit);
}

HRESULT hasKeyword(IGroupNode* group, VARIANT_BOOL* pFlag) {
  if (!pFlag) return E_POINTER;
  auto visit = [pFlag](ISettingNode* setting) -> HRESULT {
    CComBSTR keyword;
    const HRESULT hr = setting->get_BiosKeyword(&keyword);
    if (FAILED(hr)) return hr;
    if (keyword.Length() == 0) return S_OK;
    *pFlag = VARIANT_TRUE;
    return S_FALSE;
  };
  const HRESULT hr = walkSettings(group, Order::kSettingsFirst, visit);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace setup_tree
