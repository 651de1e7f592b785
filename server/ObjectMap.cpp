#include "server/ObjectMap.h"

#include <iterator>

#include "server/RegistrationScript.h"
#include "server/fancontrol/CoThermUTHook.h"
#include "server/modules/Flex.h"
#include "server/modules/FlexLogoModule.h"
#include "server/modules/FlexModuleList.h"
#include "server/modules/FlexModuleVelto.h"
#include "server/report/Report.h"
#include "server/setup/ChoiceList.h"
#include "server/setup/ChoiceNode.h"
#include "server/setup/Config.h"
#include "server/setup/GroupList.h"
#include "server/setup/GroupNode.h"
#include "server/setup/SettingList.h"
#include "server/setup/SettingNode.h"
#include "server/smbios/SmbiosList.h"
#include "server/smbios/SmbiosNode.h"
#include "server/typelib/QrnSEServer.h"
#include "server/workspace/Server.h"
#include "server/workspace/Workspace.h"

namespace {

// The creation function of each class, in the type library's class order. A
// class that is implemented puts its CComCoClass creator on its line
// (&CServer::CreatorFunction); until then the class is registered but has no
// factory. Classes the library marks non-creatable never get one.
constexpr ComCreatorFunction kCreators[] = {
    &CServer::CreatorFunction,
    &CConfig::CreatorFunction,
    &CGroupNode::CreatorFunction,
    &CSettingNode::CreatorFunction,
    &CChoiceNode::CreatorFunction,
    &CChoiceList::CreatorFunction,
    &CSettingList::CreatorFunction,
    &CGroupList::CreatorFunction,
    &CWorkspace::CreatorFunction,
    &CSmbiosList::CreatorFunction,
    &CSmbiosNode::CreatorFunction,
    &CCoThermUTHook::CreatorFunction,
    nullptr,  // CoThermChoice (not creatable)
    nullptr,  // CoThermChoiceList (not creatable)
    nullptr,  // CoThermSetting (not creatable)
    nullptr,  // CoThermSettingList (not creatable)
    nullptr,  // CoThermGroup (not creatable)
    nullptr,  // CoThermGroupList (not creatable)
    nullptr,  // CoTherm (not creatable)
    &CReport::CreatorFunction,
    &CFlex::CreatorFunction,
    &CFlexModuleVelto::CreatorFunction,
    &CFlexModuleList::CreatorFunction,
    &CFlexLogoModule::CreatorFunction,
};
static_assert(std::size(kCreators) == kTypeLibraryCoclassCount, "one line per class of the type library");

}  // namespace

std::vector<ObjectMapEntry> serverObjectMap() {
  const TypeLibraryInfo& library = serverTypeLibrary();
  std::vector<ObjectMapEntry> map;
  map.reserve(library.coclasses.size());
  for (std::size_t i = 0; i < library.coclasses.size(); ++i) {
    const CoclassInfo& coclass = library.coclasses[i];
    const ComCreatorFunction creator = coclass.creatable ? kCreators[i] : nullptr;
    map.push_back(
        {*coclass.clsid, creator, classRegistrationScript(coclass, *library.libid), coclass.description});
  }
  return map;
}
