// Building the setup tree of a configuration from a loaded release: the form
// model's groups, items and choices become group, setting and choice nodes
// under one root, and the variables that hold the settings are recorded.

#include <new>
#include <string_view>

#include "platform/ComObject.h"
#include "server/release/MFGroup.h"
#include "server/release/MFGroupList.h"
#include "server/release/MFItem.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/ChoiceList.h"
#include "server/setup/ChoiceNode.h"
#include "server/setup/Config.h"
#include "server/setup/GroupNode.h"
#include "server/setup/SettingNode.h"

namespace {

// Creates a node of class T and holds it through its interface I, so that
// the node is released on every path.
template <class T, class I>
HRESULT createNode(CComObject<T>*& node, CComPtr<I>& holder) {
  node = nullptr;
  const HRESULT hr = CComObject<T>::CreateInstance(&node);
  if (FAILED(hr)) return hr;
  // CreateInstance hands back an object with no reference counted yet, so this assignment takes
  // the first one. The plain pointer is there to reach members of the class that the interface
  // does not offer.
  holder = node;
  return S_OK;
}

// Copies the text into a BSTR property; a copy that cannot be made fails.
template <class Node>
HRESULT putText(Node* node, HRESULT (Node::*put)(BSTR), std::u16string_view text) {
  const CComBSTR copy(text);
  if (!copy) return E_OUTOFMEMORY;
  return (node->*put)(copy);
}

// Works through the interface alone, because BuildGroups knows its parent only as an IGroupNode. A
// parent that answers success but gives no list is a failure too.
HRESULT appendChildGroup(IGroupNode* pParent, IGroupNode* pChild) {
  CComPtr<IGroupList> children;
  const HRESULT hr = pParent->get_ChildList(&children);
  if (FAILED(hr)) return hr;
  if (!children) return E_POINTER;
  return children->Append(pChild);
}

// Appends one node per choice in the item's order. An item without a choice list is a success that
// adds nothing. A failure midway leaves earlier nodes in the list, but BuildGroups then drops the
// whole setting before it joins a group.
HRESULT buildChoices(CSettingNode* pSetting, const CMFItem* pItem) {
  const CMFChoiceList* choices = pItem->GetChoiceList();
  if (!choices) return S_OK;
  const CMFChoice* current = pItem->GetCurrentChoice();
  // The setting's own list, made with it: its elements are known in number.
  static_cast<CChoiceList*>(pSetting->m_spChoiceList.p)
      ->Reserve(static_cast<std::size_t>(choices->GetCount()));
  for (LONG index = 0; index < choices->GetCount(); ++index) {
    const CMFChoice* choice = choices->GetAt(index);
    if (!choice) return E_POINTER;
    CComObject<CChoiceNode>* node = nullptr;
    CComPtr<IChoiceNode> holder;
    HRESULT hr = createNode(node, holder);
    if (FAILED(hr)) return hr;
    // Choices are compared by address, so two with the same text or value stay distinct. With no
    // current choice every node gets VARIANT_FALSE, and WriteVariableImage later writes nothing
    // for the setting.
    node->put_Current(choice == current ? VARIANT_TRUE : VARIANT_FALSE);
    // The text goes straight into the new node, which holds no name yet.
    const std::u16string& text = choice->GetText();
    // Attach takes over the new string without a second copy; the explicit length means the text
    // needs no terminator.
    node->m_bstrName.Attach(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    if (!node->m_bstrName) return E_OUTOFMEMORY;
    // The signed type keeps all 16 bits: 0xFFFF is held as -1, and WriteVariableImage casts it
    // back to 0xFFFF before splitting it into bytes.
    node->put_CmosValue(static_cast<SHORT>(choice->GetValue()));
    node->SetDefault(choice->IsDefault() ? VARIANT_TRUE : VARIANT_FALSE);
    pSetting->m_bRequiresSave = VARIANT_TRUE;
    hr = pSetting->m_spChoiceList->Append(holder);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

// Builds the tree top down from a named root, while BuildSetting records the variables on the way.
// Running out of memory in BuildGroups, which has no handler of its own, ends here as
// E_OUTOFMEMORY.
HRESULT CConfig::BuildFromMap(CVeltoMapReader* pReader) {
  try {
    // A valid configuration is not built over: its tree and variable records stay as they are.
    if (m_bValid == VARIANT_TRUE) return E_FAIL;
    if (!pReader) return E_POINTER;
    CComObject<CGroupNode>* root = nullptr;
    CComPtr<IGroupNode> rootHolder;
    HRESULT hr = createNode(root, rootHolder);
    if (FAILED(hr)) return hr;
    // The root is stored before it has any content, so m_bValid, not the presence of a root, tells
    // whether the tree is complete.
    m_spDataTree = rootHolder;
    CMFGroupList* groups = pReader->GetGroupList();
    if (!groups) return E_POINTER;
    // The template argument is spelled out because root points to a CComObject<CGroupNode> while
    // put_Name belongs to CGroupNode, and deducing Node from both would conflict.
    hr = putText<CGroupNode>(root, &CGroupNode::put_Name, u"BIOS Settings");
    if (SUCCEEDED(hr)) hr = BuildGroups(root, groups);
    if (FAILED(hr)) {
      m_bValid = VARIANT_FALSE;
      return hr;
    }
    // This is the reader's own pack count; WriteIni and GetVariableImage go by m_VariableRecords,
    // which settings fill.
    m_ulNumVariableData = pReader->GetVariablePackCount();
    m_bValid = VARIANT_TRUE;
    m_bRequiresSave = VARIANT_TRUE;
    return S_OK;
  } catch (const std::bad_alloc&) {
    m_bValid = VARIANT_FALSE;
    return E_OUTOFMEMORY;
  }
}

// Calls itself for subgroups, with the new group as their parent. The first failure ends the whole
// build.
HRESULT CConfig::BuildGroups(IGroupNode* pParent, CMFGroupList* pGroups) {
  if (!pParent || !pGroups) return E_POINTER;
  // An empty list fails, both at the top and for a group that claims to have subgroups.
  if (pGroups->GetCount() <= 0) return E_FAIL;
  for (LONG index = 0; index < pGroups->GetCount(); ++index) {
    const CMFGroup* source = pGroups->GetAt(index);
    if (!source) return E_POINTER;
    CComObject<CGroupNode>* group = nullptr;
    CComPtr<IGroupNode> groupHolder;
    HRESULT hr = createNode(group, groupHolder);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = putText<CGroupNode>(group, &CGroupNode::put_Name, source->GetName()))) return hr;
    if (source->HasSubgroups()) {
      CMFGroupList* subgroups = source->GetSubgroups();
      if (!subgroups) return E_POINTER;
      hr = BuildGroups(group, subgroups);
      if (FAILED(hr)) return hr;
    }
    // The whole subtree is built before the group joins its parent.
    hr = appendChildGroup(pParent, groupHolder);
    if (FAILED(hr)) return hr;
    // Settings are added after the group has joined its parent, through the same object, so they
    // still show up in the tree.
    for (LONG itemIndex = 0; itemIndex < source->GetItemCount(); ++itemIndex) {
      const CMFItem* item = source->GetItem(itemIndex);
      if (!item) return E_POINTER;
      // A question stored in no variable could never reach an image.
      if (!item->GetVariable()) continue;
      CComObject<CSettingNode>* setting = nullptr;
      CComPtr<ISettingNode> settingHolder;
      hr = createNode(setting, settingHolder);
      if (FAILED(hr)) return hr;
      hr = BuildSetting(setting, item);
      if (FAILED(hr)) return hr;
      // Positions of an ordered list are never locked or hidden one by one.
      if (source->IsOrderedList() == 1) {
        // Must follow BuildSetting, which sets both flags from the item and would otherwise
        // overwrite these.
        setting->put_Lockeable(VARIANT_FALSE);
        setting->put_Hideable(VARIANT_FALSE);
      }
      hr = group->AppendSetting(settingHolder);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Fills a new setting that is in no group yet. An item without a variable is an error here, though
// BuildGroups skips such items before calling.
HRESULT CConfig::BuildSetting(CSettingNode* pSetting, const CMFItem* pItem) {
  if (!pItem || !pSetting) return E_POINTER;
  const CHiiVariablePack* variable = pItem->GetVariable();
  if (!variable) return E_INVALIDARG;
  try {
    pSetting->m_usBitMask = pItem->GetValueExtra();
    // The image walk uses this and the width below as a byte offset and a byte count: offset 16,
    // width 2 and value 0x0123 put 0x23 at byte 16 and 0x01 at byte 17.
    pSetting->m_sBitOffset = static_cast<SHORT>(pItem->GetQuestionId());
    pSetting->m_sBitSize = pItem->GetWidth();
    pSetting->m_ulAttributes = 0;

    CComBSTR variableName(variable->name);
    if (!variableName) return E_OUTOFMEMORY;
    const ULONG variableSize = static_cast<ULONG>(variable->contents.size());
    pSetting->m_bstrVariableName = variableName;
    pSetting->m_VariableGuid = variable->guid;
    pSetting->m_ulVariableSize = variableSize;
    // The image walk matches settings to records by GUID and name together, so the record gets the
    // same pair as the setting.
    HRESULT hr = AddVariableRecord(variable->guid, variableName, variableSize);
    if (FAILED(hr)) return hr;

    const CMFChoice* defaultChoice = pItem->GetDefaultChoice();
    // A default choice is required, while a missing current choice or choice list is accepted.
    if (!defaultChoice) return E_POINTER;
    pSetting->m_usDefaultValue = defaultChoice->GetValue();
    pSetting->m_usCmosTokenID = 0;
    if (FAILED(hr = putText<CSettingNode>(pSetting, &CSettingNode::put_HelpString, pItem->GetHelp())))
      return hr;
    if (FAILED(hr = putText<CSettingNode>(pSetting, &CSettingNode::put_Name, pItem->GetPrompt()))) return hr;
    if (FAILED(hr = putText<CSettingNode>(pSetting, &CSettingNode::put_BiosKeyword, u""))) return hr;

    pSetting->m_sAdvanced = static_cast<SHORT>(pItem->IsAdvanced());
    // For a lockable setting the image mask covers the lock bytes even when it is unlocked; the
    // lock value is written only when it is locked. Hiding works the same way with the fields
    // further down.
    pSetting->put_Lockeable(static_cast<VARIANT_BOOL>(pItem->IsLockable()));
    pSetting->m_usLockWidth = pItem->GetLockWidth();
    pSetting->m_usReserved1 = pItem->GetLockExtra();
    pSetting->m_usLockOffset = pItem->GetLockQuestionId();
    pSetting->m_usLockValue = pItem->GetLockValue();
    pSetting->put_Hideable(static_cast<VARIANT_BOOL>(pItem->IsHideable()));
    pSetting->m_usHideWidth = pItem->GetHideWidth();
    pSetting->m_usReserved2 = pItem->GetHideExtra();
    pSetting->m_usHideOffset = pItem->GetHideQuestionId();
    pSetting->m_usHideValue = pItem->GetHideValue();
    return buildChoices(pSetting, pItem);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
