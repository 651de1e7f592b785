#pragma once
// Looking things up in the setup tree of another release, for the carry-over
// of settings: settings by keyword or by group and setting name, choices by
// name. Every lookup walks the lists through their interfaces and so moves
// their cursors.

#include <string_view>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "server/common/ListWalk.h"
#include "server/typelib/QrnSEServer.h"

namespace carry_over {

// Walks the list until visit(Element*) answers S_OK (found); S_FALSE from
// visit goes on. Answers S_OK when found, S_FALSE when not, or a failure.
template <class Element, class List, class Visit>
HRESULT findInList(List* list, Visit&& visit) {
  bool found = false;
  const HRESULT hr = walkList<Element>(list, [&](Element* element) {
    const HRESULT answer = visit(element);
    if (answer == S_OK) found = true;
    if (answer == S_OK) return S_FALSE;  // stops the walk
    return answer == S_FALSE ? S_OK : answer;
  });
  if (FAILED(hr)) return hr;
  return found ? S_OK : S_FALSE;
}

// The texts of a node; a null text reads as empty.
HRESULT nameOf(IChoiceNode* choice, CComBSTR& name);
HRESULT nameOf(ISettingNode* setting, CComBSTR& name);
HRESULT nameOf(IGroupNode* group, CComBSTR& name);

// The setting's choice list, never null on success.
HRESULT choiceListOf(ISettingNode* setting, CComPtr<IChoiceList>& choices);

// The setting's current choice: S_OK with it, S_FALSE when the setting has
// none (no choices, or none of them current), or a failure.
HRESULT currentChoiceOf(ISettingNode* setting, CComPtr<IChoiceNode>& choice);

// The first choice of the list whose name equals the given one exactly.
HRESULT findChoiceNamed(IChoiceList* choices, std::u16string_view name, CComPtr<IChoiceNode>& found);
// S_OK when some choice's name equals the given one ignoring letter case.
HRESULT offersChoiceLike(IChoiceList* choices, std::u16string_view name);

// Depth first from the root: S_OK with the first match, S_FALSE without one.
HRESULT findByKeyword(IGroupNode* root, std::u16string_view keyword, CComPtr<ISettingNode>& found);
HRESULT findByName(IGroupNode* root, std::u16string_view groupName, std::u16string_view settingName,
                   CComPtr<ISettingNode>& found);

}  // namespace carry_over
