/*
 * Implements a setting with its texts, its flags and a choice list of its own. No selection is
 * stored in the setting: the current and default choices are found by walking the list for the
 * flag on the choice nodes, and selecting a choice rewrites the Current flag across the list.
 * FinalConstruct has to create that list before the choice methods can work. Changes of the hidden
 * and locked marks and of the selection raise m_bRequiresSave, whereas the review, lockable and
 * hideable setters leave it alone.
 */
#include "server/setup/SettingNode.h"

#include <new>

#include "server/common/ListWalk.h"
#include "server/common/NodeText.h"
#include "server/common/OutValue.h"
#include "server/common/SetupRecord.h"
#include "server/setup/ChoiceList.h"

namespace {

// Any non-zero value becomes -1, so a client passing 1 still satisfies the later comparisons with
// VARIANT_TRUE.
VARIANT_BOOL asBool(VARIANT_BOOL value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Hidden and Locked: a setting is never both after either setter, so raising
// one flag lowers the other; either way the node needs a save.
void setExclusiveFlag(VARIANT_BOOL& flag, VARIANT_BOOL& other, VARIANT_BOOL newVal,
                      VARIANT_BOOL& requiresSave) {
  // With Locked at -1, put_Hidden(1) gives Hidden -1 and Locked 0. A following put_Hidden(0)
  // lowers Hidden only and does not bring Locked back.
  flag = asBool(newVal);
  if (flag) other = VARIANT_FALSE;
  requiresSave = VARIANT_TRUE;
}

// The first choice whose flag (Default or Current) is exactly -1; E_FAIL when none.
template <class Flag>
HRESULT findFlaggedChoice(IChoiceList* choices, Flag flagOf, IChoiceNode** ppChoice) {
  // The caller must have set *ppChoice to null, because the final test reads it to tell whether
  // the walk found something.
  HRESULT hr = walkList<IChoiceNode>(choices, [&](IChoiceNode* choice) -> HRESULT {
    VARIANT_BOOL flag = VARIANT_FALSE;
    const HRESULT got = (choice->*flagOf)(&flag);
    if (FAILED(got)) return got;
    if (flag != VARIANT_TRUE) return S_OK;
    // The caller receives a reference of its own and has to release it.
    choice->AddRef();
    *ppChoice = choice;
    return S_FALSE;  // found: stop the walk
  });
  if (FAILED(hr)) return hr;
  return *ppChoice ? S_OK : E_FAIL;
}

}  // namespace

// Accepts any argument, null included, and does nothing with it. CSettingList::PassToSettings
// calls this for the server's own settings and does not look at the answer.
HRESULT CSettingNode::AcceptFromList(IUnknown*) { return S_OK; }

HRESULT CSettingNode::FinalConstruct() {
  m_bValid = VARIANT_TRUE;
  m_bRequiresSave = VARIANT_TRUE;
  m_bHidden = VARIANT_FALSE;
  m_bLocked = VARIANT_FALSE;
  m_sAdvanced = 0;
  m_bNeedsReview = VARIANT_FALSE;
  m_bLockeable = VARIANT_FALSE;
  m_bHideable = VARIANT_FALSE;
  // Created last, and its result is the result of the construction.
  return CChoiceList::CreateInstance(&m_spChoiceList);
}

void CSettingNode::FinalRelease() {
  m_bstrBiosKeyword.Empty();
  m_bstrName.Empty();
  m_bstrHelpString.Empty();
  m_bstrVariableName.Empty();
}

HRESULT CSettingNode::get_Name(BSTR* pVal) { return node_text::copyOut(m_bstrName, pVal); }

HRESULT CSettingNode::put_Name(BSTR newVal) {
  return node_text::storeChange(m_bstrName, newVal, m_bRequiresSave);
}

HRESULT CSettingNode::get_ChoiceList(IChoiceList** pVal) {
  if (!pVal) return E_POINTER;
  return m_spChoiceList.CopyTo(pVal);
}

HRESULT CSettingNode::get_DefaultChoice(IChoiceNode** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  try {
    return findFlaggedChoice(m_spChoiceList, &IChoiceNode::get_Default, pVal);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::get_CurrentChoice(IChoiceNode** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  try {
    LONG count = 0;
    const HRESULT hr = m_spChoiceList->get_Count(&count);
    if (FAILED(hr)) return hr;
    // An empty list is no error here: the answer is S_OK with a null choice. A list that has
    // choices but no current one gives E_FAIL, which currentChoiceOf in the carry-over search
    // turns into "none".
    if (count == 0) return S_OK;
    return findFlaggedChoice(m_spChoiceList, &IChoiceNode::get_Current, pVal);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::put_CurrentChoice(IChoiceNode* newVal) {
  if (!newVal) return E_POINTER;
  try {
    // The wanted choice is identified by value and name, not by pointer, so a node from another
    // list can be passed to select its equal in this one.
    SHORT wantedValue = 0;
    CComBSTR wantedName;
    HRESULT hr = newVal->get_CmosValue(&wantedValue);
    if (FAILED(hr)) return hr;
    hr = newVal->get_Name(&wantedName);
    if (FAILED(hr)) return hr;
    bool matched = false;
    hr = walkList<IChoiceNode>(m_spChoiceList.p, [&](IChoiceNode* choice) -> HRESULT {
      SHORT value = 0;
      CComBSTR name;
      HRESULT got = choice->get_CmosValue(&value);
      if (SUCCEEDED(got)) got = choice->get_Name(&name);
      if (FAILED(got)) return got;
      // Both parts must agree: value 1 with "Enabled" does not match value 1 with "Auto". Should
      // two choices agree in both, each becomes current, and get_CurrentChoice returns the first.
      const bool same = value == wantedValue && name == wantedName;
      matched = matched || same;
      // Written for non-matching choices as well, which lowers the previous selection in the same
      // pass.
      return choice->put_Current(same ? VARIANT_TRUE : VARIANT_FALSE);
    });
    if (FAILED(hr)) return hr;
    if (matched) {
      m_bRequiresSave = VARIANT_TRUE;
      return S_OK;
    }
    // By now the walk has lowered the Current flag of every choice, so the default is selected
    // again to avoid leaving the setting without a selection. The caller still gets E_FAIL, as its
    // choice was not taken.
    RestoreTavixDefaultChoice();
    return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CSettingNode::get_HasChoices(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  VARIANT_BOOL listValid = VARIANT_FALSE;
  LONG count = 0;
  // The list must be valid and hold at least one choice. A failure of either query counts as "no
  // choices", so with a non-null pointer this method answers S_OK.
  const bool has = SUCCEEDED(m_spChoiceList->get_Valid(&listValid)) && listValid == VARIANT_TRUE &&
                   SUCCEEDED(m_spChoiceList->get_Count(&count)) && count > 0;
  *pVal = has ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CSettingNode::get_Advanced(SHORT* pVal) { return answerOut(pVal, m_sAdvanced); }

HRESULT CSettingNode::get_Hidden(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bHidden); }

HRESULT CSettingNode::put_Hidden(VARIANT_BOOL newVal) {
  setExclusiveFlag(m_bHidden, m_bLocked, newVal, m_bRequiresSave);
  return S_OK;
}

HRESULT CSettingNode::get_Locked(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bLocked); }

HRESULT CSettingNode::put_Locked(VARIANT_BOOL newVal) {
  setExclusiveFlag(m_bLocked, m_bHidden, newVal, m_bRequiresSave);
  return S_OK;
}

HRESULT CSettingNode::get_Valid(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bValid); }

HRESULT CSettingNode::get_BiosKeyword(BSTR* pVal) { return node_text::copyOut(m_bstrBiosKeyword, pVal); }

HRESULT CSettingNode::put_BiosKeyword(BSTR newVal) {
  return node_text::storeChange(m_bstrBiosKeyword, newVal, m_bRequiresSave);
}

// Copies each choice's Default flag to its Current flag. Without a default choice nothing is
// current afterwards, and with several defaults all of them are. The save mark is raised even if
// the selection was already the default.
HRESULT CSettingNode::RestoreTavixDefaultChoice() {
  const HRESULT hr = walkList<IChoiceNode>(m_spChoiceList.p, [](IChoiceNode* choice) -> HRESULT {
    VARIANT_BOOL isDefault = VARIANT_FALSE;
    const HRESULT got = choice->get_Default(&isDefault);
    if (FAILED(got)) return got;
    return choice->put_Current(isDefault == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE);
  });
  if (FAILED(hr)) return hr;
  m_bRequiresSave = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSettingNode::get_HelpString(BSTR* pVal) { return node_text::copyOut(m_bstrHelpString, pVal); }

HRESULT CSettingNode::put_HelpString(BSTR newVal) {
  return node_text::storeChange(m_bstrHelpString, newVal, m_bRequiresSave);
}

HRESULT CSettingNode::get_NeedsReview(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bNeedsReview); }

// Review marks are the GUI's bookkeeping, not a change of the workspace.
HRESULT CSettingNode::put_NeedsReview(VARIANT_BOOL newVal) {
  // Normalised to 0 or -1, unlike the lockable and hideable flags below.
  m_bNeedsReview = asBool(newVal);
  return S_OK;
}

HRESULT CSettingNode::get_Lockeable(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bLockeable); }

// Stored unchanged: the image writer takes only exactly -1 as lockable.
HRESULT CSettingNode::put_Lockeable(VARIANT_BOOL newVal) {
  m_bLockeable = newVal;
  return S_OK;
}

HRESULT CSettingNode::get_Hideable(VARIANT_BOOL* pVal) { return answerOut(pVal, m_bHideable); }

HRESULT CSettingNode::put_Hideable(VARIANT_BOOL newVal) {
  // Kept as given, like the lockable flag: 1 reads back as 1, not as -1.
  m_bHideable = newVal;
  return S_OK;
}
