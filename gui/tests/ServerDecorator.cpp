/*
 * Wraps a server and the objects reached through it, so that chosen calls give an injected answer
 * while the others go on to the real object. Faults deep in a tree need an unbroken chain of
 * wrappers: the server wraps the workspace, the workspace wraps its setup and fan-control objects,
 * and these wrap the root group, whose lists wrap each further group. Every wrapper carries the
 * same read-only faults. In the other direction, a workspace passed back to the server is
 * unwrapped before the real server sees it.
 */
#include "ServerDecorator.h"

#include <utility>

#include "gui/common/ComHelpers.h"
#include "platform/files/FileFailure.h"
#include "platform/files/NativePath.h"
#include "server/typelib/QrnSEServerForwarding.h"

namespace gui_test {
namespace {

// Shared by every object the decorated server hands out, which may outlive it.
using Faults = std::shared_ptr<const ServerFaults>;

// Takes over the caller's reference: Attach does not call AddRef, so the one reference that came
// with the pointer is released by the returned holder.
template <class T>
CComPtr<T> adopt(T* object) {
  CComPtr<T> held;
  held.Attach(object);
  return held;
}

// Whether the group (setup or fan control) is the one a fault names.
template <class Group>
bool named(Group* group, const QString& name) {
  // An empty fault name means no fault, so it matches no group, not even one whose own name is
  // empty. A group whose name cannot be read does not match either.
  CComBSTR text;
  return !name.isEmpty() && SUCCEEDED(group->get_Name(&text)) && qrn::gui::toQString(text) == name;
}

class DecoratedGroupList;

// A setup group that passes the faults on to its children. The fault is chosen by name, so it hits
// every group of that name, at any depth.
class DecoratedGroup : public Forwarding<IGroupNode> {
 public:
  DecoratedGroup(CComPtr<IGroupNode> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  static HRESULT wrap(HRESULT hr, IGroupNode** group, Faults faults) {
    // The real group's reference moves into the wrapper, which then takes its place in the
    // caller's pointer. A failure or a null group passes through unwrapped. Each call makes a new
    // wrapper, so the same group fetched twice gives two different pointers.
    if (SUCCEEDED(hr) && group && *group) *group = new DecoratedGroup(adopt(*group), faults);
    return hr;
  }

  HRESULT get_HasChildren(VARIANT_BOOL* pVal) override {
    // The cut group claims children whatever the real one has, so that a caller goes on to ask for
    // the list.
    if (!cut()) return inner_->get_HasChildren(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_ChildList(IGroupList** pVal) override;

 private:
  // Asks the real group for its name on each call; nothing is cached.
  bool cut() const { return named(inner_.p, faults_->groupWithoutChildList); }

  Faults faults_;
};

// Over a real list, or over none: then it is an empty list.
class DecoratedGroupList : public Forwarding<IGroupList> {
 public:
  DecoratedGroupList(CComPtr<IGroupList> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  HRESULT GetFirst(IGroupNode** ppNode) override {
    // An empty list answers success with a null node, not an error.
    if (!inner_) return none(ppNode);
    // The inner call is an argument, so it has filled ppNode before wrap looks at it.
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
    // At the end from the start, in step with the count of 0, so a loop that tests for the end
    // does not run at all.
    if (inner_) return inner_->get_EOL(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_Valid(VARIANT_BOOL* pVal) override {
    if (inner_) return inner_->get_Valid(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  // With no real list behind it there is nothing to change, so both changing calls fail.
  HRESULT Append(IGroupNode* pNode) override { return inner_ ? inner_->Append(pNode) : E_FAIL; }
  HRESULT PopBack() override { return inner_ ? inner_->PopBack() : E_FAIL; }

 private:
  static HRESULT none(IGroupNode** ppNode) {
    *ppNode = nullptr;
    return S_OK;
  }

  Faults faults_;
};

// Defined here because it creates a DecoratedGroupList, which is incomplete where the group class
// is declared.
HRESULT DecoratedGroup::get_ChildList(IGroupList** pVal) {
  // The real group is not asked. Both variants report S_OK: the caller gets either a null pointer
  // or a list object without a real list behind it.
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

 private:
  Faults faults_;
};

// The fan-control counterpart of DecoratedGroup. Its fault cuts the settings and leaves the child
// groups alone, so a cut group's children can still be reached.
class DecoratedThermGroup : public Forwarding<IThermGroup> {
 public:
  DecoratedThermGroup(CComPtr<IThermGroup> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  static HRESULT wrap(HRESULT hr, IThermGroup** group, Faults faults) {
    if (SUCCEEDED(hr) && group && *group) *group = new DecoratedThermGroup(adopt(*group), faults);
    return hr;
  }

  HRESULT get_HasSettings(VARIANT_BOOL* pVal) override {
    if (!cut()) return inner_->get_HasSettings(pVal);
    *pVal = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_SettingList(IThermSettingList** pVal) override {
    // A list that is not cut goes out undecorated, since no fault lies below the settings.
    if (!cut()) return inner_->get_SettingList(pVal);
    *pVal = nullptr;
    return S_OK;
  }
  HRESULT get_ChildList(IThermGroupList** pVal) override;

 private:
  bool cut() const { return named(inner_.p, faults_->fanGroupWithoutSettingList); }

  Faults faults_;
};

class DecoratedThermGroupList : public Forwarding<IThermGroupList> {
 public:
  DecoratedThermGroupList(CComPtr<IThermGroupList> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  HRESULT GetFirst(IThermGroup** ppGroup) override {
    return DecoratedThermGroup::wrap(inner_->GetFirst(ppGroup), ppGroup, faults_);
  }
  HRESULT GetNext(IThermGroup** ppGroup) override {
    return DecoratedThermGroup::wrap(inner_->GetNext(ppGroup), ppGroup, faults_);
  }

 private:
  Faults faults_;
};

HRESULT DecoratedThermGroup::get_ChildList(IThermGroupList** pVal) {
  const HRESULT hr = inner_->get_ChildList(pVal);
  if (SUCCEEDED(hr) && *pVal) *pVal = new DecoratedThermGroupList(adopt(*pVal), faults_);
  return hr;
}

class DecoratedTherm : public Forwarding<ITherm> {
 public:
  DecoratedTherm(CComPtr<ITherm> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  HRESULT get_DataTree(IThermGroup** pVal) override {
    return DecoratedThermGroup::wrap(inner_->get_DataTree(pVal), pVal, faults_);
  }

 private:
  Faults faults_;
};

class DecoratedWorkspace : public Forwarding<IWorkspace> {
 public:
  DecoratedWorkspace(CComPtr<IWorkspace> inner, Faults faults)
      : Forwarding(std::move(inner)), faults_(std::move(faults)) {}

  // The real workspace behind a decorated one: the server only knows its own.
  static IWorkspace* realOf(IWorkspace* workspace) {
    // A null or undecorated workspace fails the cast and is returned unchanged, so callers need
    // not know whether handOut wrapped it.
    auto* decorated = dynamic_cast<DecoratedWorkspace*>(workspace);
    return decorated ? decorated->inner() : workspace;
  }

  HRESULT get_Cmos(ICmos** pVal) override {
    const HRESULT hr = inner_->get_Cmos(pVal);
    if (SUCCEEDED(hr) && *pVal) *pVal = new DecoratedCmos(adopt(*pVal), faults_);
    return hr;
  }
  HRESULT get_Therm(ITherm** pVal) override {
    const HRESULT hr = inner_->get_Therm(pVal);
    if (SUCCEEDED(hr) && *pVal) *pVal = new DecoratedTherm(adopt(*pVal), faults_);
    return hr;
  }
  HRESULT get_MapFilePath(BSTR* pVal) override { return text(&IWorkspace::get_MapFilePath, pVal); }
  HRESULT get_BIOSID(BSTR* pVal) override { return text(&IWorkspace::get_BIOSID, pVal); }
  HRESULT get_BIOSBuildDate(BSTR* pVal) override { return text(&IWorkspace::get_BIOSBuildDate, pVal); }

 private:
  HRESULT text(HRESULT (IWorkspace::*getter)(BSTR*), BSTR* pVal) {
    // With no failing getter set, the null member pointer equals none of the three and each call
    // is forwarded. A failing call leaves pVal untouched.
    if (getter == faults_->failingTextGetter) return E_FAIL;
    return ((*inner_).*getter)(pVal);
  }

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
    // Counted before the real call, so a close that the real server refuses counts too.
    ++calls_->closeWorkspace;
    const HRESULT hr = inner_->CloseWorkspace(DecoratedWorkspace::realOf(workspace));
    // A real failure wins over the injected answer. With closeWorkspace set to E_FAIL and a real
    // close that succeeds, the workspace is closed and the caller still sees E_FAIL.
    return FAILED(hr) ? hr : faults_->closeWorkspace;
  }
  // The real server only knows its own workspaces.
  HRESULT SaveWorkspace(IWorkspace* workspace, BSTR file) override {
    const HRESULT hr = inner_->SaveWorkspace(DecoratedWorkspace::realOf(workspace), file);
    if (FAILED(hr)) return hr;
    // Noted only after a real save that succeeded, and independently of the answer below; 0 means
    // nothing is noted.
    if (faults_->saveFailureNoted != 0) noteFileFailure(nativePath(file), faults_->saveFailureNoted);
    return faults_->saveWorkspace;
  }
  HRESULT ChangeWorkspace(IWorkspace* workspace, LONG mask) override {
    return inner_->ChangeWorkspace(DecoratedWorkspace::realOf(workspace), mask);
  }
  HRESULT UpdateWorkspace(IWorkspace* workspace, BSTR file) override {
    return inner_->UpdateWorkspace(DecoratedWorkspace::realOf(workspace), file);
  }
  HRESULT UpdateNonFlexWorkspace(IWorkspace* workspace, BSTR file) override {
    return inner_->UpdateNonFlexWorkspace(DecoratedWorkspace::realOf(workspace), file);
  }
  HRESULT UpdateFlexWorkspace(IWorkspace* workspace, BSTR file, HRESULT* args, BSTR* splash) override {
    return inner_->UpdateFlexWorkspace(DecoratedWorkspace::realOf(workspace), file, args, splash);
  }

 private:
  // Workspaces are decorated only when the tree has something to see.
  HRESULT handOut(HRESULT hr, IWorkspace** ppWorkspace) {
    // Only the two group names and the text getter need a wrapped workspace. With just
    // saveWorkspace set, for example, the real workspace goes out as it is, because the server
    // wrapper handles that fault alone.
    if (SUCCEEDED(hr) && *ppWorkspace &&
        !(faults_->groupWithoutChildList.isEmpty() && faults_->fanGroupWithoutSettingList.isEmpty() &&
          !faults_->failingTextGetter))
      *ppWorkspace = new DecoratedWorkspace(adopt(*ppWorkspace), faults_);
    return hr;
  }

  Faults faults_;
  std::shared_ptr<ServerCalls> calls_;
};

}  // namespace

CComPtr<IServer> decorateServer(CComPtr<IServer> server, ServerFaults faults,
                                std::shared_ptr<ServerCalls> calls) {
  // No server stays no server, so a caller can still test the result for null.
  if (!server) return {};
  return adopt<IServer>(new DecoratedServer(std::move(server), std::move(faults), std::move(calls)));
}

}  // namespace gui_test
