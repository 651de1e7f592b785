#pragma once
// The allowed values of a fan-control setting, in order.

#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/InterfaceMap.h"
#include "platform/SupportErrorInfo.h"
#include "server/fancontrol/CoThermChoice.h"
#include "server/fancontrol/ThermListImpl.h"

class CCoThermChoiceList : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CCoThermChoiceList, &CLSID_CoThermChoiceList>,
                           public CThermListImpl<CCoThermChoiceList, IThermChoiceList, IThermChoice>,
                           public ISupportErrorInfoImpl<&IID_IThermChoiceList>,
                           public IUnitTest {
  QRN_COM_MAP(IThermChoiceList, InterfaceVia<IDispatch, IThermChoiceList>, ISupportErrorInfo,
              IPersistStreamInit, IClearDirtyFlags, IUnitTest)

 public:
  using ElementClass = CCoThermChoice;
  static constexpr const char16_t* kDuplicateText = therm_text::kDuplicateChoice;
  static constexpr bool kMarkBeforeDuplicateTest = true;
  static constexpr ULONG kMinimumElementBytes = 18;

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() { RemoveAll(); }

  // IUnitTest
  HRESULT Test(IUTLog* pLog) override;
  virtual HRESULT ClearAndTest(IUTLog* pLog);
  virtual HRESULT AddAndTest(IUTLog* pLog);
  virtual HRESULT Persist(IUTLog* pLog);
};
