#pragma once
// The child groups of a fan-control group, in order.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/SupportErrorInfo.h"
#include "server/fancontrol/CoThermGroup.h"
#include "server/fancontrol/ThermListImpl.h"

class CCoThermGroupList : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CCoThermGroupList, &CLSID_CoThermGroupList>,
                          public CThermListImpl<CCoThermGroupList, IThermGroupList, IThermGroup>,
                          public ISupportErrorInfoImpl<&IID_IThermGroupList>,
                          public IUnitTest {
  QRN_COM_MAP(IThermGroupList, InterfaceVia<IDispatch, IThermGroupList>, ISupportErrorInfo,
              IPersistStreamInit, IClearDirtyFlags, IUnitTest)

 public:
  using ElementClass = CCoThermGroup;
  static constexpr const char16_t* kDuplicateText = therm_text::kDuplicateGroup;
  static constexpr bool kMarkBeforeDuplicateTest = false;
  static constexpr ULONG kMinimumElementBytes = 14;

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() { RemoveAll(); }

  HRESULT get_Modified(VARIANT_BOOL* pVal) override { return ListModified(pVal); }

  // IUnitTest
  HRESULT Test(IUTLog* pLog) override;
  virtual HRESULT ClearAndTest(IUTLog* pLog);
  virtual HRESULT AddAndTest(IUTLog* pLog);
  virtual HRESULT Persist(IUTLog* pLog);
};
