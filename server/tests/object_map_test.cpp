// The object map and the string table of the server library.

#include <gtest/gtest.h>

#include "server/ObjectMap.h"
#include "server/ServerStrings.h"
#include "server/common/ServerVersion.h"
#include "server/typelib/QrnSEServer.h"
#include "server/typelib/TypeLibrary.h"

namespace {

TEST(ObjectMap, HoldsEveryClassInTypeLibraryOrder) {
  const std::vector<ObjectMapEntry> map = serverObjectMap();
  const auto classes = serverTypeLibrary().coclasses;
  ASSERT_EQ(map.size(), 24u);
  for (std::size_t i = 0; i < map.size(); ++i) {
    EXPECT_EQ(map[i].clsid, *classes[i].clsid);
    EXPECT_EQ(map[i].description, classes[i].description);
    EXPECT_NE(map[i].registrationScript.find(guidToString(*classes[i].clsid)), std::string::npos);
  }
  EXPECT_EQ(map.front().clsid, CLSID_Server);
  EXPECT_EQ(map.back().clsid, CLSID_FlexLogoModule);
}

TEST(ObjectMap, NonCreatableClassesHaveNoFactory) {
  const std::vector<ObjectMapEntry> map = serverObjectMap();
  const auto classes = serverTypeLibrary().coclasses;
  for (std::size_t i = 0; i < map.size(); ++i)
    EXPECT_TRUE(classes[i].creatable || map[i].creator == nullptr) << i;
}

TEST(ObjectMap, TheServerTheSmbiosClassesAndTheSelfTestHookHaveFactories) {
  const std::vector<ObjectMapEntry> map = serverObjectMap();
  for (const CLSID* clsid : {&CLSID_Server, &CLSID_SmbiosList, &CLSID_SmbiosNode, &CLSID_CoThermUTHook}) {
    bool found = false;
    for (const ObjectMapEntry& entry : map) {
      if (entry.clsid != *clsid) continue;
      found = true;
      EXPECT_NE(entry.creator, nullptr) << guidToString(*clsid);
    }
    EXPECT_TRUE(found);
  }
}

struct StringCase {
  UINT id;
  const char16_t* text;
};

TEST(ServerStrings, TableHoldsTheServersTexts) {
  CModuleResources resources;
  loadServerStrings(resources);
  for (const StringCase& expected :
       {StringCase{IDS_PROJNAME, u"QrnSEServer"},
        StringCase{IDS_NESSKA6_DESCRIPTION, u"Nesska 6 Fan Configuration Object"},
        StringCase{IDS_REPORT_DESCRIPTION, u"Report Class"}}) {
    const std::u16string* text = resources.FindString(expected.id);
    ASSERT_NE(text, nullptr) << expected.id;
    EXPECT_EQ(*text, expected.text);
  }
  EXPECT_EQ(resources.FindString(101), nullptr);
}

TEST(ServerVersion, IsOnePointOneBuild171) {
  EXPECT_EQ(std::u16string(kServerFileVersion), u"1.1.0.171");
  EXPECT_EQ(kServerVersionBuild, 171);
  EXPECT_EQ(std::u16string(kServerOriginalFileName), u"QrnSEServer.DLL");
}

}  // namespace
