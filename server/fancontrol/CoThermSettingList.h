#pragma once
// The settings of a fan-control group, in order.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/SupportErrorInfo.h"
#include "server/fancontrol/CoThermSetting.h"
#include "server/fancontrol/ThermListImpl.h"

class CCoThermSettingList : public CComObjectRootEx<CComSingleThreadModel>,
                            public CComCoClass<CCoThermSettingList, &CLSID_CoThermSettingList>,
                            public CThermListImpl<CCoThermSettingList, IThermSettingList, IThermSetting>,
                            public ISupportErrorInfoImpl<&IID_IThermSettingList>,
                            public IUnitTest {
  QRN_COM_MAP(IThermSettingList, InterfaceVia<IDispatch, IThermSettingList>, ISupportErrorInfo,
              IPersistStreamInit, IClearDirtyFlags, IUnitTest)

 public:
  using ElementClass = CCoThermSetting;
  static constexpr const char16_t* kDuplicateText = therm_text::kDuplicateSetting;
  static constexpr bool kMarkBeforeDuplicateTest = false;
  static constexpr ULONG kMinimumElementBytes = 39;

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() { RemoveAll(); }

  HRESULT get_Modified(VARIANT_BOOL* pVal) override { return ListModified(pVal); }

  // IUnitTest
  HRESULT Test(IUTLog* pLog) override;
  virtual HRESULT ClearAndTest(IUTLog* pLog);
  virtual HRESULT AddAndTest(IUTLog* pLog);
  virtual HRESULT Persist(IUTLog* pLog);
};
