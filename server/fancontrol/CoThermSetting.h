#pragma once
// One fan-control parameter: its current and default value, and either a
// range (a 32-bit integer from ValueMin to ValueMax) or a list of choices.

#include "platform/ComBSTR.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"
#include "platform/InterfaceMap.h"
#include "platform/Persist.h"
#include "platform/SupportErrorInfo.h"
#include "server/common/DirtyFlags.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CCoThermSetting : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CCoThermSetting, &CLSID_CoThermSetting>,
                        public IDispatchImpl<IThermSetting>,
                        public ISupportErrorInfoImpl<&IID_IThermSetting>,
                        public IPersistStreamInit,
                        public IClearDirtyFlags,
                        public IUnitTest {
  QRN_COM_MAP(IThermSetting, InterfaceVia<IDispatch, IThermSetting>, ISupportErrorInfo, IPersistStreamInit,
              IClearDirtyFlags, IUnitTest)

 public:
  // Record versions: 1.1 added the description, 1.3 Bolded, 1.4 Modified.
  static constexpr float kVersion10 = 1.0f;
  static constexpr float kVersion11 = 1.1f;
  static constexpr float kVersion12 = 1.2f;
  static constexpr float kVersion13 = 1.3f;
  static constexpr float kVersion14 = 1.4f;

  HRESULT FinalConstruct();
  void FinalRelease();

  // IThermSetting
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT get_ValueMax(VARIANT* pVal) override;
  HRESULT get_ValueMin(VARIANT* pVal) override;
  HRESULT get_Value(VARIANT* pVal) override;
  HRESULT put_Value(VARIANT newVal) override;
  HRESULT get_tag(LONG* pVal) override;
  HRESULT get_Description(BSTR* pVal) override;
  HRESULT GetChoices(IThermChoiceList** ppChoices) override;
  HRESULT HasChoices(VARIANT_BOOL* pbHasChoices) override;
  HRESULT RestoreTavixDefault() override;
  HRESULT get_Bolded(VARIANT_BOOL* pVal) override;
  HRESULT put_Bolded(VARIANT_BOOL newVal) override;
  HRESULT get_Modified(VARIANT_BOOL* pVal) override;

  // Internal operations of the builder, the workspace and the tests.
  virtual HRESULT SetChoices(IThermChoiceList* pChoices);
  virtual HRESULT SetDefault(const VARIANT& value);
  virtual HRESULT SetDescription(LPCOLESTR text);
  virtual HRESULT SetValueMax(const VARIANT& value);
  virtual HRESULT SetValueMin(const VARIANT& value);
  virtual HRESULT SetName(LPCOLESTR text);
  virtual HRESULT SetTag(LONG tag);
  virtual HRESULT CheckChoice(const VARIANT& value, bool* valid);
  virtual HRESULT CheckRange(const VARIANT& value, bool* valid);
  virtual HRESULT GetVariantSizeMax(const VARIANT& value, ULONG* size);

  // IPersistStreamInit (record version 1.4; 1.0 to 1.3 are read too).
  HRESULT GetClassID(CLSID* pClassID) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* pStm) override;
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;
  HRESULT InitNew() override { return E_NOTIMPL; }

  // IClearDirtyFlags
  HRESULT ClearDirtyFlags() override;

  // IUnitTest
  HRESULT Test(IUTLog* pLog) override;
  virtual HRESULT GetPropsBeforeSet(IUTLog* pLog);
  virtual HRESULT SetGetDescription(IUTLog* pLog);
  virtual HRESULT SetGetName(IUTLog* pLog);
  virtual HRESULT SetGetTag(IUTLog* pLog);
  virtual HRESULT SetHasChoicesUT(IUTLog* pLog);
  virtual HRESULT SetGetChoices(IUTLog* pLog);
  virtual HRESULT SetChoiceValue(IUTLog* pLog);
  virtual HRESULT Default(IUTLog* pLog);
  virtual HRESULT GetMinMaxWithChoices(IUTLog* pLog);
  virtual HRESULT SetGetMinMax(IUTLog* pLog);
  virtual HRESULT ValueBoundary(IUTLog* pLog);
  virtual HRESULT NonLongWithMinMax(IUTLog* pLog);
  virtual HRESULT GetChoicesWithMinMax(IUTLog* pLog);
  virtual HRESULT Persist(IUTLog* pLog);

  BOOL m_bRequiresSave = TRUE;
  CComVariant m_default;
  CComVariant m_value;
  BYTE m_hasChoices = 0;
  CComVariant m_valueMax;
  CComVariant m_valueMin;
  LONG m_lTag = 0;
  CComBSTR m_bstrDescription;
  CComBSTR m_bstrName;
  CComPtr<IThermChoiceList> m_spChoices;
  VARIANT_BOOL m_bBolded = VARIANT_FALSE;
  VARIANT_BOOL m_bModified = VARIANT_FALSE;

 private:
  // Steps 1 to 3 of put_Value: whether the value is allowed; E_FAIL with the
  // refusal's text when not. The decimal-point rule applies to put_Value only.
  HRESULT checkValue(const VARIANT& value, bool refuseDecimalText);
  // Text that passed the check as a number is kept in that number's plain decimal form: the DOS
  // tool reads digits, so "1e1", checked as 10, would reach it as 1.
  HRESULT keepAsChecked(CComVariant& text);
  // CheckChoice, handing out a copy of the first choice value the given one equals.
  HRESULT matchChoice(const VARIANT& value, bool* valid, CComVariant* matched);
  HRESULT loadRecord(IStream* pStm, float version);
  HRESULT saveRecord(IStream* pStm, BOOL fClearDirty);
  HRESULT setLimit(CComVariant& limit, const VARIANT& value);
};
