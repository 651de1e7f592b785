#pragma once
// The modules of the engine's image, grouped by kind in order of first
// appearance and sorted by short description within a kind.

#include <cstddef>
#include <vector>

#include "engine/EngineInterfaces.h"
#include "platform/ComCoClass.h"
#include "platform/ComObjectRootEx.h"
#include "platform/ComPtr.h"
#include "platform/InterfaceMap.h"
#include "platform/SupportErrorInfo.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

class CFlexModuleList : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CFlexModuleList, &CLSID_FlexModuleList>,
                        public IDispatchImpl<IFlexModuleList>,
                        public ISupportErrorInfoImpl<&IID_IFlexModuleList> {
  QRN_COM_MAP(IFlexModuleList, InterfaceVia<IDispatch, IFlexModuleList>, ISupportErrorInfo)

 public:
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // A new list of every module of the engine's image.
  static HRESULT Build(IFlexEngine* pEngine, IFlexModuleList** ppList);

  HRESULT get_Count(LONG* pVal) override;
  HRESULT get_EOL(VARIANT_BOOL* pVal) override;
  HRESULT GetFirst(IFlexModule** ppModule) override;
  HRESULT GetNext(IFlexModule** ppModule) override;
  HRESULT GetModule(GUID* pHandle, IFlexModule** ppModule) override;

  CComPtr<IFlexEngine> m_spEngine;
  std::vector<CComPtr<IFlexEngineModule>> m_modules;
  std::size_t m_cursor = 0;

 private:
  HRESULT wrapperAtCursor(IFlexModule** ppModule);
};

// The module sort: short descriptions without case first, then by code unit,
// so names that differ only in case still have one order.
bool shortDescriptionLess(std::u16string_view left, std::u16string_view right);

// Every module of a list in list order (an empty list for a null one).
HRESULT modulesOfList(IFlexModuleList* pList, std::vector<CComPtr<IFlexModule>>& modules);
