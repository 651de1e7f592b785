#pragma once
// One setup question: its prompt, help and choices, the user's lock and hide
// marks, and where the release keeps its value and marks inside a firmware
// variable.

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/Guid.h"
#include "platform/InterfaceMap.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CSettingNode : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CSettingNode, &CLSID_SettingNode>,
                     public IDispatchImpl<ISettingNode>,
                     public ISupportErrorInfoImpl<&IID_ISettingNode>,
                     public IPersistStreamInitImpl<CSettingNode>,
                     public IClearDirtyFlags {
  QRN_COM_MAP(ISettingNode, InterfaceVia<IDispatch, ISettingNode>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags)

 public:
  // The second "Locked" entry holds NeedsReview: only order and widths matter.
  BEGIN_PROP_MAP(CSettingNode)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_bValid, VT_BOOL)
  PROP_DATA_ENTRY("Advanced", m_sAdvanced, VT_I2)
  PROP_DATA_ENTRY("Hidden", m_bHidden, VT_BOOL)
  PROP_DATA_ENTRY("Locked", m_bLocked, VT_BOOL)
  PROP_DATA_ENTRY("Locked", m_bNeedsReview, VT_BOOL)
  PROP_DATA_ENTRY("BitMask", m_usBitMask, VT_UI2)
  PROP_DATA_ENTRY("BitOffset", m_sBitOffset, VT_I2)
  PROP_DATA_ENTRY("BitSize", m_sBitSize, VT_I2)
  PROP_DATA_ENTRY("CmosTokenID", m_usCmosTokenID, VT_UI2)
  PROP_DATA_ENTRY("DefaultValue", m_usDefaultValue, VT_UI2)
  PROP_DATA_ENTRY("Attributes", m_ulAttributes, VT_UI4)
  END_PROP_MAP()

  // Does nothing: the hook CSettingList::PassToSettings calls.
  HRESULT AcceptFromList(IUnknown* pArg);
  // Creates the empty choice list; its creation failure is answered.
  HRESULT FinalConstruct();
  void FinalRelease();

  // Carrying settings over to another release (ConfigCarryOver / SettingCarryOver sources).
  // Flags: 1 the setting needs review, 2 its choice is to be taken over.
  HRESULT CompareWith(ISettingNode* pOldSetting, DWORD* pdwFlags);
  // sameSet: both settings offer the same choice names; offered: the old
  // current choice's name is among the new choices.
  HRESULT CompareChoices(ISettingNode* pOldSetting, BYTE* pbSameSet, BYTE* pbOffered);
  // Copies the user's state of the old setting; S_FALSE when its current
  // choice's name is not offered here.
  HRESULT TransferChoice(ISettingNode* pOldSetting);
  // The old tree's setting that matches this one (by keyword, else by group
  // and setting name); S_FALSE when there is none.
  HRESULT FindMatch(IGroupNode* pOldRoot, IGroupNode* pNewGroup, ISettingNode** ppOldSetting);

  // Writes the current value and, where the release allows, the lock and
  // hide marks into the images of this setting's variable (`size` bytes each).
  HRESULT WriteVariableImage(BYTE* pData, BYTE* pMask, ULONG size);

  // ISettingNode
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_ChoiceList(IChoiceList** pVal) override;
  HRESULT get_DefaultChoice(IChoiceNode** pVal) override;
  HRESULT get_CurrentChoice(IChoiceNode** pVal) override;
  HRESULT put_CurrentChoice(IChoiceNode* newVal) override;
  HRESULT get_HasChoices(VARIANT_BOOL* pVal) override;
  HRESULT get_Advanced(SHORT* pVal) override;
  HRESULT get_Hidden(VARIANT_BOOL* pVal) override;
  HRESULT put_Hidden(VARIANT_BOOL newVal) override;
  HRESULT get_Locked(VARIANT_BOOL* pVal) override;
  HRESULT put_Locked(VARIANT_BOOL newVal) override;
  HRESULT get_Valid(VARIANT_BOOL* pVal) override;
  HRESULT get_BiosKeyword(BSTR* pVal) override;
  HRESULT put_BiosKeyword(BSTR newVal) override;
  HRESULT RestoreTavixDefaultChoice() override;
  HRESULT get_HelpString(BSTR* pVal) override;
  HRESULT put_HelpString(BSTR newVal) override;
  HRESULT get_NeedsReview(VARIANT_BOOL* pVal) override;
  HRESULT put_NeedsReview(VARIANT_BOOL newVal) override;
  HRESULT get_Lockeable(VARIANT_BOOL* pVal) override;
  HRESULT put_Lockeable(VARIANT_BOOL newVal) override;
  HRESULT get_Hideable(VARIANT_BOOL* pVal) override;
  HRESULT put_Hideable(VARIANT_BOOL newVal) override;

  // IPersistStreamInit: the setting record (version 1.3; 1.0 to 1.2 are read).
  HRESULT IsDirty() override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT Load(IStream* pStm) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  HRESULT ClearDirtyFlags() override;

  // State shown through ISettingNode.
  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_bValid = VARIANT_TRUE;
  VARIANT_BOOL m_bHidden = VARIANT_FALSE;
  VARIANT_BOOL m_bLocked = VARIANT_FALSE;
  SHORT m_sAdvanced = 0;
  VARIANT_BOOL m_bNeedsReview = VARIANT_FALSE;
  CComBSTR m_bstrBiosKeyword;
  CComBSTR m_bstrName;
  CComBSTR m_bstrHelpString;
  CComPtr<IChoiceList> m_spChoiceList;
  VARIANT_BOOL m_bLockeable = VARIANT_FALSE;  // spelt as its property "Lockeable"
  VARIANT_BOOL m_bHideable = VARIANT_FALSE;

  // Where the release keeps the setting; set by the tree build or a load.
  CComBSTR m_bstrVariableName;
  GUID m_VariableGuid{};
  ULONG m_ulVariableSize = 0;
  USHORT m_usCmosTokenID = 0;
  ULONG m_ulAttributes = 0;
  // The question id, which a release sets to the byte offset (not a bit offset) of the value in its variable.
  SHORT m_sBitOffset = 0;
  USHORT m_usBitMask = 0;  // the form item's value extra: 0 from every release, never applied
  SHORT m_sBitSize = 0;    // width of the value in bytes
  USHORT m_usDefaultValue = 0;
  USHORT m_usLockOffset = 0;  // the lock question id: byte offset of the lock value
  USHORT m_usLockValue = 0;
  USHORT m_usLockWidth = 0;
  USHORT m_usHideOffset = 0;  // the hide question id: byte offset of the hide value
  USHORT m_usHideValue = 0;
  USHORT m_usHideWidth = 0;
  // The form item's lock and hide extras (0 from every release), kept through a save and load.
  USHORT m_usReserved1 = 0;  // lock extra
  USHORT m_usReserved2 = 0;  // hide extra

 private:
  HRESULT loadRecord(IStream* pStm);
};
