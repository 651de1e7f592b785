#include "ServerDecorator.h"

#include <utility>

#include "gui/common/ComHelpers.h"
#include "platform/RefCounted.h"

namespace gui_test {
namespace {

#define QRN_FORWARD(method, params, args) \
  HRESULT method params override { return inner_->method args; }

// Shared by every object the decorated server hands out, which may outlive it.
using Faults = std::shared_ptr<const ServerFaults>;

template <class T>
CComPtr<T> adopt(T* object) {
  CComPtr<T> held;
  held.Attach(object);
  return held;
}

// The decorated interface answers for itself and IDispatch; everything not
// overridden goes to the object it wraps.
template <class Interface>
class Forwarding : public RefCounted<Interface> {
 public:
  explicit Forwarding(CComPtr<Interface> inner) : inner_(std::move(inner)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return this->template answer<IDispatch, Interface>(riid, ppv);
  }
  QRN_FORWARD(GetTypeInfoCount, (UINT * count), (count))
  QRN_FORWARD(GetTypeInfo, (UINT index, LCID lcid, ITypeInfo** info), (index, lcid, info))
  QRN_FORWARD(GetIDsOfNames, (REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids),
              (riid, names, count, lcid, ids))
  QRN_FORWARD(Invoke,
              (DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
               EXCEPINFO* exception, UINT* argError),
              (id, riid, lcid, flags, params, result, exception, argError))

  Interface* inner() const { return inner_.p; }

 protected:
  CComPtr<Interface> inner_;
};

class DecoratedGroupList;

class DecoratedGroup : public Forwarding<IGroupNode> {
 public:
  DecoratedGroup(CComPtr<IGroupNode> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  static HRESULT wrap(HRESULT hr, IGroupNode** group, Faults faults) {
    if (SUCCEEDED(hr) && group && *group) *group = new DecoratedGroup(adopt(*group), faults);
    return hr;
  }

  QRN_FORWARD(get_Name, (BSTR * pVal), (pVal))
  QRN_FORWARD(put_Name, (BSTR newVal), (newVal))
  QRN_FORWARD(get_HasSettings, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(get_SettingList, (ISettingList * *pVal), (pVal))
  QRN_FORWARD(get_Valid, (VARIANT_BOOL * pVal), (pVal))
  HRESULT get_HasChildren(VARIANT_BOOL* pVal) override {
    if (!cut()) return inner_->get_HasChildren(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_ChildList(IGroupList** pVal) override;

 private:
  bool cut() const {
    CComBSTR name;
    return SUCCEEDED(inner_->get_Name(&name)) && qrn::gui::toQString(name) == faults_->groupWithoutChildList;
  }

  Faults faults_;
};

// Over a real list, or over none: then it is an empty list.
class DecoratedGroupList : public Forwarding<IGroupList> {
 public:
  DecoratedGroupList(CComPtr<IGroupList> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  HRESULT GetFirst(IGroupNode** ppNode) override {
    if (!inner_) return none(ppNode);
    return DecoratedGroup::wrap(inner_->GetFirst(ppNode), ppNode, faults_);
  }
  HRESULT GetNext(IGroupNode** ppNode) override {
    if (!inner_) return none(ppNode);
    return DecoratedGroup::wrap(inner_->GetNext(ppNode), ppNode, faults_);
  }
  HRESULT get_Count(LONG* pVal) override {
    if (inner_) return inner_->get_Count(pVal);
    *pVal = 0;
    return S_OK;
  }
  HRESULT get_EOL(VARIANT_BOOL* pVal) override {
    if (inner_) return inner_->get_EOL(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_Valid(VARIANT_BOOL* pVal) override {
    if (inner_) return inner_->get_Valid(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT Append(IGroupNode* pNode) override { return inner_ ? inner_->Append(pNode) : E_FAIL; }
  HRESULT PopBack() override { return inner_ ? inner_->PopBack() : E_FAIL; }

 private:
  static HRESULT none(IGroupNode** ppNode) {
    *ppNode = nullptr;
    return S_OK;
  }

  Faults faults_;
};

HRESULT DecoratedGroup::get_ChildList(IGroupList** pVal) {
  if (cut()) {
    *pVal = faults_->emptyChildListInstead ? new DecoratedGroupList({}, faults_) : nullptr;
    return S_OK;
  }
  const HRESULT hr = inner_->get_ChildList(pVal);
  if (SUCCEEDED(hr) && *pVal) *pVal = new DecoratedGroupList(adopt(*pVal), faults_);
  return hr;
}

class DecoratedCmos : public Forwarding<ICmos> {
 public:
  DecoratedCmos(CComPtr<ICmos> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  HRESULT get_DataTree(IGroupNode** pVal) override {
    return DecoratedGroup::wrap(inner_->get_DataTree(pVal), pVal, faults_);
  }
  QRN_FORWARD(RestoreTavixDefaults, (), ())
  QRN_FORWARD(get_Valid, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(ClearAllReviewFlags, (), ())
  QRN_FORWARD(get_NeedsReview, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(ClearLockHideSettings, (), ())

 private:
  Faults faults_;
};

class DecoratedWorkspace : public Forwarding<IWorkspace> {
 public:
  DecoratedWorkspace(CComPtr<IWorkspace> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  // The real workspace behind a decorated one: the server only knows its own.
  static IWorkspace* realOf(IWorkspace* workspace) {
    auto* decorated = dynamic_cast<DecoratedWorkspace*>(workspace);
    return decorated ? decorated->inner() : workspace;
  }

  HRESULT get_Cmos(ICmos** pVal) override {
    const HRESULT hr = inner_->get_Cmos(pVal);
    if (SUCCEEDED(hr) && *pVal) *pVal = new DecoratedCmos(adopt(*pVal), faults_);
    return hr;
  }
  QRN_FORWARD(DumpIni, (BSTR file, LONG mask, LONG encryptMask), (file, mask, encryptMask))
  QRN_FORWARD(get_SmbiosList, (ISmbiosList * *pVal), (pVal))
  QRN_FORWARD(get_Valid, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(get_SubsystemMask, (LONG * pVal), (pVal))
  QRN_FORWARD(InitSubsystems, (LONG mask, BSTR mapFile), (mask, mapFile))
  QRN_FORWARD(get_MapFileInUse, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(get_Therm, (ITherm * *pVal), (pVal))
  QRN_FORWARD(get_Report, (IReport * *pVal), (pVal))
  QRN_FORWARD(get_BIOSBuildDate, (BSTR * pVal), (pVal))
  QRN_FORWARD(get_BIOSVersion, (BSTR * pVal), (pVal))
  QRN_FORWARD(get_BIOSID, (BSTR * pVal), (pVal))
  QRN_FORWARD(get_IniFilePath, (BSTR * pVal), (pVal))
  QRN_FORWARD(get_MapFilePath, (BSTR * pVal), (pVal))
  QRN_FORWARD(get_RequiresSave, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(DumpBatchToFloppy, (BSTR dir, BSTR base, BSTR bios, LONG mask, LONG commands),
              (dir, base, bios, mask, commands))
  QRN_FORWARD(DumpIniToFloppy, (BSTR dir, BSTR base, LONG mask), (dir, base, mask))
  QRN_FORWARD(ModifyAutoexecBatFile, (BSTR dir), (dir))
  QRN_FORWARD(get_Flex, (IFlex * *pVal), (pVal))
  QRN_FORWARD(IsFlexAvailable, (VARIANT_BOOL * available), (available))
  QRN_FORWARD(MarkThermalReviewed, (), ())
  QRN_FORWARD(get_ThermalNeedsReview, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(DumpBio, (BSTR file, LONG mask), (file, mask))

 private:
  Faults faults_;
};

class DecoratedServer : public Forwarding<IServer> {
 public:
  DecoratedServer(CComPtr<IServer> inner, ServerFaults faults, std::shared_ptr<ServerCalls> calls)
      : Forwarding(std::move(inner)),
        faults_(std::make_shared<const ServerFaults>(std::move(faults))),
        calls_(std::move(calls)) {}

  HRESULT OpenWorkspace(BSTR file, IWorkspace** ppWorkspace) override {
    return handOut(inner_->OpenWorkspace(file, ppWorkspace), ppWorkspace);
  }
  HRESULT NewWorkspace(LONG mask, BSTR mapFile, IWorkspace** ppWorkspace) override {
    return handOut(inner_->NewWorkspace(mask, mapFile, ppWorkspace), ppWorkspace);
  }
  HRESULT CloseWorkspace(IWorkspace* workspace) override {
    ++calls_->closeWorkspace;
    const HRESULT hr = inner_->CloseWorkspace(DecoratedWorkspace::realOf(workspace));
    return FAILED(hr) ? hr : faults_->closeWorkspace;
  }
  QRN_FORWARD(SaveWorkspace, (IWorkspace * workspace, BSTR file),
              (DecoratedWorkspace::realOf(workspace), file))
  QRN_FORWARD(ChangeWorkspace, (IWorkspace * workspace, LONG mask),
              (DecoratedWorkspace::realOf(workspace), mask))
  QRN_FORWARD(UpdateWorkspace, (IWorkspace * workspace, BSTR file),
              (DecoratedWorkspace::realOf(workspace), file))
  QRN_FORWARD(UpdateNonFlexWorkspace, (IWorkspace * workspace, BSTR file),
              (DecoratedWorkspace::realOf(workspace), file))
  QRN_FORWARD(UpdateFlexWorkspace, (IWorkspace * workspace, BSTR file, HRESULT* args, BSTR* splash),
              (DecoratedWorkspace::realOf(workspace), file, args, splash))
  QRN_FORWARD(ReadBiosID, (BSTR file, BSTR* id), (file, id))
  QRN_FORWARD(get_Version, (BSTR * pVal), (pVal))
  QRN_FORWARD(get_AvailableSubSystems, (LONG * pVal), (pVal))
  QRN_FORWARD(get_Valid, (VARIANT_BOOL * pVal), (pVal))
  QRN_FORWARD(get_SUB_SYS_MASK_CMOS, (LONG * pVal), (pVal))
  QRN_FORWARD(get_SUB_SYS_MASK_SMBIOS, (LONG * pVal), (pVal))
  QRN_FORWARD(get_SUB_SYS_MASK_ENVCTL, (LONG * pVal), (pVal))
  QRN_FORWARD(get_SUB_SYS_MASK_SPLASH, (LONG * pVal), (pVal))
  QRN_FORWARD(get_SUB_SYS_MASK_BOM, (LONG * pVal), (pVal))
  QRN_FORWARD(get_SUB_SYS_MASK_FLEX, (LONG * pVal), (pVal))
  QRN_FORWARD(IsFlexBios, (BSTR mapFile, VARIANT_BOOL* answer), (mapFile, answer))
  QRN_FORWARD(IsZephraneBIOS, (BSTR mapFile, VARIANT_BOOL* answer), (mapFile, answer))
  QRN_FORWARD(get_EfiFlexEngineVersion, (BSTR * pVal), (pVal))
  QRN_FORWARD(UpdateThermalSettings, (VARIANT_BOOL * lost), (lost))
  QRN_FORWARD(ResetThermalSettings, (), ())

 private:
  // Workspaces are decorated only when the tree has something to see.
  HRESULT handOut(HRESULT hr, IWorkspace** ppWorkspace) {
    if (SUCCEEDED(hr) && *ppWorkspace && !faults_->groupWithoutChildList.isEmpty())
      *ppWorkspace = new DecoratedWorkspace(adopt(*ppWorkspace), faults_);
    return hr;
  }

  Faults faults_;
  std::shared_ptr<ServerCalls> calls_;
};

#undef QRN_FORWARD

}  // namespace

CComPtr<IServer> decorateServer(CComPtr<IServer> server, ServerFaults faults,
                                std::shared_ptr<ServerCalls> calls) {
  if (!server) return {};
  return adopt<IServer>(new DecoratedServer(std::move(server), std::move(faults), std::move(calls)));
}

}  // namespace gui_test
