// The generated type library's shape: identities, member order and DISPIDs,
// and the class table that registration writes from.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "server/typelib/QrnSEServer.h"
#include "server/typelib/TypeLibrary.h"

namespace {

// Matches by text and returns the address of the table's own entry, since the loop variable is a
// reference. An absent name gives null. InterfaceShape checks for that; the other tests
// dereference the result at once, so the names they pass must be in the table.
const InterfaceInfo* findInterface(std::u16string_view name) {
  for (const InterfaceInfo& info : serverTypeLibrary().interfaces)
    if (info.name == name) return &info;
  return nullptr;
}

// Copies the counted array of names into strings, so that EXPECT_EQ compares text rather than
// pointers and a swapped pair fails as surely as a missing name.
std::vector<std::u16string> vtableOf(const InterfaceInfo& info) {
  return {info.vtableMembers, info.vtableMembers + info.vtableMemberCount};
}

// A name alone does not settle the entry, because a property's getter and setter are listed
// separately under one name, as with Hideable in ISettingNode. The names here carry no "get_" or
// "put_", unlike those in the vtable list. The interface must have a dispatch table, so only dual
// interfaces may be passed. No match gives null.
const DispatchMember* dispatchMember(const InterfaceInfo& info, std::u16string_view name, DispatchKind kind) {
  for (std::size_t i = 0; i < info.dispatch->memberCount; ++i)
    if (info.dispatch->members[i].name == name && info.dispatch->members[i].kind == kind)
      return &info.dispatch->members[i];
  return nullptr;
}

TEST(TypeLibrary, IdentityOfTheLibrary) {
  const TypeLibraryInfo& library = serverTypeLibrary();
  EXPECT_EQ(std::u16string(library.name), u"QRNSESERVERLib");
  // The comparison is textual, so guidToString has to give the braces and upper-case digits
  // exactly as written here. The same holds for the IIDs and CLSIDs below.
  EXPECT_EQ(guidToString(*library.libid), "{AD4B282E-8233-42C1-B7B3-CE37AD152F6D}");
  EXPECT_EQ(library.majorVersion, 1);
  EXPECT_EQ(library.minorVersion, 0);
  // 0x409 is the Windows locale identifier for English (United States).
  EXPECT_EQ(library.lcid, 0x409u);
  EXPECT_EQ(std::u16string(library.helpString), u"QrnSEServer 1.0 Type Library");
}

// One expected row per interface. The name is the lookup key; the other three fields are compared
// with what is found.
struct InterfaceCase {
  const char16_t* name;
  const char* iid;
  // Also tells whether a dispatch table must exist: present for a dual interface, null for a
  // custom one.
  bool dual;
  std::size_t members;  // vtable slots after the base interface's
};

// Holds no state; it only ties the parameter type to the TEST_P below.
class InterfaceShape : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceShape, HasItsIdentifierKindAndMemberCount) {
  const InterfaceCase& expected = GetParam();
  const InterfaceInfo* info = findInterface(expected.name);
  // Has to be an ASSERT: the lines below dereference the pointer, and a mere EXPECT would carry on
  // into a null access.
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(guidToString(*info->iid), expected.iid);
  EXPECT_EQ(info->dual, expected.dual);
  EXPECT_EQ(info->vtableMemberCount, expected.members);
  EXPECT_EQ(info->dispatch != nullptr, expected.dual);
  // Each vtable slot needs its own dispatch entry, so one count serves both tables. A getter and a
  // setter count as two: the 8 members of IChoiceList include get_Valid and put_Valid.
  if (info->dispatch) {
    EXPECT_EQ(info->dispatch->memberCount, expected.members);
  }
}

// The 25 rows are looked up by name, so an interface added to the library but not listed here
// would pass unnoticed. The count test that follows catches that.
INSTANTIATE_TEST_SUITE_P(
    AllInterfaces, InterfaceShape,
    ::testing::Values(InterfaceCase{u"IServer", "{BDF56E22-9188-446D-834D-CE97A59D45E0}", true, 23},
                      InterfaceCase{u"IWorkspace", "{00967131-0D07-4DE8-BFA7-EFBDD0CED59F}", true, 23},
                      InterfaceCase{u"ICmos", "{6F965220-E2D5-4DFF-967C-CC511CC60896}", true, 6},
                      InterfaceCase{u"IGroupNode", "{DA2ED637-3B2D-4666-96BE-D367031F7F6C}", true, 7},
                      InterfaceCase{u"ISettingList", "{B6509E2E-D353-41E3-96B3-03BCBAE4F04C}", true, 7},
                      InterfaceCase{u"ISettingNode", "{17B24117-BEA7-4A3F-A7A2-7B6893765E6B}", true, 24},
                      InterfaceCase{u"IChoiceList", "{9401F6FC-3336-4F77-90D3-41305B114969}", true, 8},
                      InterfaceCase{u"IChoiceNode", "{D690BC8C-B1F2-42AF-B8F7-D8D54D401816}", true, 8},
                      InterfaceCase{u"IGroupList", "{457111DC-D9FA-49F5-B6AF-00183DA9D69B}", true, 7},
                      InterfaceCase{u"ISmbiosList", "{3FD73F00-DA40-4A5A-8EB9-5EA36FF3F075}", true, 12},
                      InterfaceCase{u"ISmbiosNode", "{21B889E8-8DCF-4383-9A8F-898D17460A42}", true, 17},
                      InterfaceCase{u"ITherm", "{7BD691D6-C3B8-41F4-88C4-569A18DFC778}", true, 2},
                      InterfaceCase{u"IThermGroup", "{73925A7E-5A3B-4745-9C4E-38661BA6CEB8}", true, 9},
                      InterfaceCase{u"IThermGroupList", "{844C3055-C0CB-41D1-813E-B69B39E336D4}", true, 7},
                      InterfaceCase{u"IThermSettingList", "{46B78A5F-3DFC-487A-A662-4CC6B03C8830}", true, 7},
                      InterfaceCase{u"IThermSetting", "{B3E136A8-59F2-4BDB-9846-EB22335ED5BE}", true, 13},
                      InterfaceCase{u"IThermChoiceList", "{82CD8B43-4727-4E96-BAF6-964A45B51C5A}", true, 6},
                      InterfaceCase{u"IThermChoice", "{5E0BF5A3-E27F-44DB-9579-7C57225E2D40}", true, 2},
                      InterfaceCase{u"IReport", "{ACD02ADF-CC34-4185-B7E9-B64265514DCA}", true, 1},
                      InterfaceCase{u"IFlex", "{A46585AA-EE46-4A3B-A315-8277EAECF776}", true, 20},
                      InterfaceCase{u"IFlexModuleList", "{16DAA1F6-18FD-499E-89D8-F98F0D2A6AB6}", true, 5},
                      InterfaceCase{u"IFlexModule", "{18A3AC51-37A5-42FE-98F7-06E0212DD8E1}", true, 12},
                      InterfaceCase{u"IFlexLogoModule", "{E2CCC2E0-0C75-470D-9E28-04943E46456C}", true, 14},
                      InterfaceCase{u"IUnitTest", "{63674E4D-82F0-4D7A-A76B-8BACBECD792D}", false, 1},
                      InterfaceCase{u"IUTLog", "{30873328-559C-4FA9-8E19-D0C397967780}", false, 1}),
    [](const auto& info) {
      // Test names must be unique and made of plain letters and digits. The interface names are
      // ASCII, so copying each char16_t into a char loses nothing, and a failing case ends in
      // "/IServer", say, instead of an index.
      const std::u16string_view name = info.param.name;
      return std::string(name.begin(), name.end());
    });

// Counts over the whole table, which the lookups by name cannot do: 23 and 2 add up to the 25 rows
// above.
TEST(TypeLibrary, HoldsTwentyThreeDualAndTwoCustomInterfaces) {
  int dual = 0, custom = 0;
  // Both operands are int variables, so the conditional yields the variable itself and the
  // increment lands on the chosen counter.
  for (const InterfaceInfo& info : serverTypeLibrary().interfaces) (info.dual ? dual : custom)++;
  EXPECT_EQ(dual, 23);
  EXPECT_EQ(custom, 2);
  EXPECT_TRUE(findInterface(u"IUnitTest")->hidden);
}

// The compiler checks the bases; these assertions keep them from changing unnoticed.
static_assert(std::is_base_of_v<IDispatch, IServer> && std::is_base_of_v<IDispatch, IWorkspace> &&
              std::is_base_of_v<IDispatch, IFlexLogoModule> && std::is_base_of_v<IDispatch, IThermChoice>);
// The two custom interfaces must stay off IDispatch. Its methods would take up vtable slots ahead
// of their own single member and shift it.
static_assert(!std::is_base_of_v<IDispatch, IUnitTest> && !std::is_base_of_v<IDispatch, IUTLog>);
// Ties the identifier attached to the type to the separately named constant; a difference stops
// the build before a test can run.
static_assert(uuidof<IServer>() == IID_IServer);
// The size and values are part of the binary contract: a client built earlier passes the number,
// not the enumerator's name, so inserting an enumerator ahead of these would change what its calls
// mean.
static_assert(sizeof(MODULE_TYPE) == 4 && QRN_MOD_TYPE_NORMAL == 3 && QRN_MOD_TYPE_MAX == 4);

// COM clients built against the interface call by slot number. Moving a name sends their calls to
// another function without any error, so new members can only go at the end. Property accessors
// appear with their "get_" prefix because each fills a slot of its own.
TEST(TypeLibrary, ServerMembersStandInTheirVtableOrder) {
  const std::vector<std::u16string> expected{u"ReadBiosID",
                                             u"get_Version",
                                             u"OpenWorkspace",
                                             u"NewWorkspace",
                                             u"SaveWorkspace",
                                             u"get_AvailableSubSystems",
                                             u"CloseWorkspace",
                                             u"get_Valid",
                                             u"get_SUB_SYS_MASK_CMOS",
                                             u"get_SUB_SYS_MASK_SMBIOS",
                                             u"get_SUB_SYS_MASK_ENVCTL",
                                             u"get_SUB_SYS_MASK_SPLASH",
                                             u"get_SUB_SYS_MASK_BOM",
                                             u"ChangeWorkspace",
                                             u"UpdateWorkspace",
                                             u"get_SUB_SYS_MASK_FLEX",
                                             u"IsFlexBios",
                                             u"IsZephraneBIOS",
                                             u"get_EfiFlexEngineVersion",
                                             u"UpdateNonFlexWorkspace",
                                             u"UpdateFlexWorkspace",
                                             u"UpdateThermalSettings",
                                             u"ResetThermalSettings"};
  // Compares length and order in one step; the 23 names agree with the member count in the IServer
  // row above.
  EXPECT_EQ(vtableOf(*findInterface(u"IServer")), expected);
}

// The lists offer much the same members in different slots: GetFirst is first in IGroupList, third
// in IChoiceList and fifth in IThermChoiceList. Bringing them into one common order, or under one
// common base, would break clients that call by slot.
TEST(TypeLibrary, ListInterfacesKeepTheirOwnMemberOrders) {
  EXPECT_EQ(vtableOf(*findInterface(u"IGroupList")),
            (std::vector<std::u16string>{u"GetFirst", u"GetNext", u"get_Count", u"get_EOL", u"get_Valid",
                                         u"Append", u"PopBack"}));
  EXPECT_EQ(vtableOf(*findInterface(u"IChoiceList")),
            (std::vector<std::u16string>{u"get_Count", u"get_EOL", u"GetFirst", u"GetNext", u"get_Valid",
                                         u"put_Valid", u"Append", u"PopBack"}));
  EXPECT_EQ(vtableOf(*findInterface(u"IThermChoiceList")),
            (std::vector<std::u16string>{u"get_Count", u"get_EOL", u"get_Valid", u"Append", u"GetFirst",
                                         u"GetNext"}));
}

// One expected DISPID. The interface has to be a dual one, and the member is given by its dispatch
// name, without an accessor prefix.
struct DispidCase {
  const char16_t* interfaceName;
  const char16_t* member;
  // Part of the key: the same member name can occur once as a getter and once as a setter.
  DispatchKind kind;
  DISPID dispid;
};

// Like InterfaceShape, it only carries the parameter type.
class Dispids : public ::testing::TestWithParam<DispidCase> {};

TEST_P(Dispids, AreThoseOfTheDefinition) {
  const DispidCase& expected = GetParam();
  const DispatchMember* member =
      dispatchMember(*findInterface(expected.interfaceName), expected.member, expected.kind);
  // Null here means that the name is absent or is listed under another kind only; stopping keeps
  // the next line from dereferencing it.
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->dispid, expected.dispid);
}

// A sample, not the full set. Scripts and other late-bound clients may keep these numbers, so they
// must not move. Hideable shows that a getter and setter share one DISPID, 15. DataTree has 0,
// which Automation treats as the object's default member. ITherm has two members numbered 0 and 2,
// so a DISPID cannot be worked out from a member's position.
INSTANTIATE_TEST_SUITE_P(
    Members, Dispids,
    ::testing::Values(DispidCase{u"IServer", u"ReadBiosID", DispatchKind::Method, 1},
                      DispidCase{u"IServer", u"ResetThermalSettings", DispatchKind::Method, 23},
                      DispidCase{u"IWorkspace", u"DumpBio", DispatchKind::Method, 23},
                      DispidCase{u"ISettingNode", u"Hideable", DispatchKind::PropertyGet, 15},
                      DispidCase{u"ISettingNode", u"Hideable", DispatchKind::PropertyPut, 15},
                      DispidCase{u"ITherm", u"DataTree", DispatchKind::PropertyGet, 0},
                      DispidCase{u"ITherm", u"RestoreTavixDefaults", DispatchKind::Method, 2},
                      DispidCase{u"IThermGroup", u"Modified", DispatchKind::PropertyGet, 8},
                      DispidCase{u"IThermSetting", u"Value", DispatchKind::PropertyPut, 3},
                      DispidCase{u"IThermSetting", u"Bolded", DispatchKind::PropertyGet, 9},
                      DispidCase{u"IThermSetting", u"Modified", DispatchKind::PropertyGet, 10},
                      DispidCase{u"IThermChoice", u"tag", DispatchKind::PropertyGet, 1},
                      DispidCase{u"IThermGroupList", u"Modified", DispatchKind::PropertyGet, 7},
                      DispidCase{u"IFlex", u"UndoAllFlexChanges", DispatchKind::Method, 19}));

TEST(TypeLibrary, HelpStringsNameTheMemberUnlessGiven) {
  const InterfaceInfo& workspace = *findInterface(u"IWorkspace");
  // This text names CoreBIOSVersion although the member is BIOSVersion, so it is a given string
  // and cannot be rebuilt from the member's name.
  EXPECT_EQ(std::u16string(dispatchMember(workspace, u"BIOSVersion", DispatchKind::PropertyGet)->helpString),
            u"property CoreBIOSVersion");
  // The usual pattern for a method: the word "method" and the member's name.
  EXPECT_EQ(std::u16string(dispatchMember(workspace, u"DumpIni", DispatchKind::Method)->helpString),
            u"method DumpIni");
  // A setter can have free wording of its own, which is why the lookup asks for PropertyPut.
  EXPECT_EQ(
      std::u16string(dispatchMember(*findInterface(u"ISmbiosNode"), u"DisplayName", DispatchKind::PropertyPut)
                         ->helpString),
      u"Set Display name");
}

// One expected row of the class table; the rows are compared by position, not looked up by name.
struct CoclassCase {
  const char16_t* name;
  const char* clsid;
  const char16_t* progId;
  // Rises through the table but skips 110, 113, 114 and 123, so it must be stored for each class
  // and not computed from the index.
  int script;
  // False for the seven classes from CoThermChoice to CoTherm, scripts 116 to 122; CoThermUTHook,
  // at 115, is creatable.
  bool creatable;
};

TEST(TypeLibrary, ClassesStandInObjectMapOrder) {
  // The ProgIDs are spelled out because they follow no single rule: Server has the prefix
  // "qUarnex", the rest have "QrnSEServer".
  const CoclassCase expected[] = {
      {u"Server", "{5593C5E3-006F-4658-BE1D-8E9E18159224}", u"qUarnex.Server.1", 101, true},
      {u"Config", "{D293EDE3-3284-447E-BB6A-6F5A4F925AAE}", u"QrnSEServer.Config.1", 102, true},
      {u"GroupNode", "{8F25DBE9-96AC-43F7-A986-EC5DCEE27781}", u"QrnSEServer.GroupNode.1", 103, true},
      {u"SettingNode", "{2795A66D-94E8-4C2F-AC8C-4906C44927CA}", u"QrnSEServer.SettingNode.1", 104, true},
      {u"ChoiceNode", "{CA0CA642-3F07-44F8-A4CE-CB18E9695979}", u"QrnSEServer.ChoiceNode.1", 105, true},
      {u"ChoiceList", "{FC92A04F-FDD2-4EF1-AE35-79F51BBBA7CB}", u"QrnSEServer.ChoiceList.1", 106, true},
      {u"SettingList", "{96D86F2B-BC88-40B3-ABD0-FE560EBCBF97}", u"QrnSEServer.SettingList.1", 107, true},
      {u"GroupList", "{880A8E9B-E745-4928-A51C-CF74CE821165}", u"QrnSEServer.GroupList.1", 108, true},
      {u"Workspace", "{3A7E51B6-70AA-42D9-9701-018F1AFC7E0A}", u"QrnSEServer.Workspace.1", 109, true},
      {u"SmbiosList", "{BCD6AA88-4FC3-4866-9C5C-361176E92302}", u"QrnSEServer.SmbiosList.1", 111, true},
      {u"SmbiosNode", "{1AF0D99C-9E91-42A4-BC7A-4D4A634DB003}", u"QrnSEServer.SmbiosNode.1", 112, true},
      {u"CoThermUTHook", "{01BF1437-CBDC-4987-B823-A52188A66215}", u"QrnSEServer.CoThermUTHook.1", 115, true},
      {u"CoThermChoice", "{E7DDEA9C-1684-46C9-AC14-41D119344CDD}", u"QrnSEServer.CoThermChoice.1", 116,
       false},
      {u"CoThermChoiceList", "{B68594A9-7DBF-4D28-831D-814DBC4C1472}", u"QrnSEServer.CoThermChoiceList.1",
       117, false},
      {u"CoThermSetting", "{16F184D5-B3F7-4668-B261-CB7FC3AA373E}", u"QrnSEServer.CoThermSetting.1", 118,
       false},
      {u"CoThermSettingList", "{9F8B0D86-6542-4D1F-9400-792B89F5A290}", u"QrnSEServer.CoThermSettingList.1",
       119, false},
      {u"CoThermGroup", "{75E63FCA-C2ED-4D8D-8C4C-569CCAD40E0C}", u"QrnSEServer.CoThermGroup.1", 120, false},
      {u"CoThermGroupList", "{41C75F56-1864-470F-A925-5450C4BED3D6}", u"QrnSEServer.CoThermGroupList.1", 121,
       false},
      {u"CoTherm", "{4B2DFF47-E144-4A0A-8E8D-D6D149DC4C6D}", u"QrnSEServer.CoTherm.1", 122, false},
      {u"Report", "{BA4C2AF7-CE2D-4587-94C6-B3863957A10A}", u"QrnSEServer.Report.1", 124, true},
      {u"Flex", "{BBE435D4-C433-492E-AEBE-D7EC05DE199C}", u"QrnSEServer.Flex.1", 125, true},
      {u"FlexModuleVelto", "{42ED2EB7-54D0-41C0-AEE7-1C8176C5CD5C}", u"QrnSEServer.FlexModuleVelto.1", 126,
       true},
      {u"FlexModuleList", "{27FE3DD2-D096-4952-8871-92765C012745}", u"QrnSEServer.FlexModuleList.1", 127,
       true},
      {u"FlexLogoModule", "{0C31E3B3-1492-4B10-BC12-2DE8CFC39670}", u"QrnSEServer.FlexLogoModule.1", 128,
       true},
  };
  const auto classes = serverTypeLibrary().coclasses;
  // Stops on a different length, since the loop runs to the table's size and would otherwise index
  // past the end of the expected rows.
  ASSERT_EQ(classes.size(), std::size(expected));
  for (std::size_t i = 0; i < classes.size(); ++i) {
    // Adds the CLSID to any failure in this pass, as the index alone would not tell which class
    // differs.
    SCOPED_TRACE(std::string(expected[i].clsid));
    EXPECT_EQ(std::u16string(classes[i].name), expected[i].name);
    EXPECT_EQ(guidToString(*classes[i].clsid), expected[i].clsid);
    EXPECT_EQ(std::u16string(classes[i].progId), expected[i].progId);
    // The versioned ProgID must be the plain one with ".1" added: "qUarnex.Server" gives
    // "qUarnex.Server.1".
    EXPECT_EQ(std::u16string(classes[i].versionIndependentProgId) + u".1", expected[i].progId);
    // The description follows from the name, as in "Server Class", so the rows do not carry it.
    EXPECT_EQ(std::u16string(classes[i].description), std::u16string(expected[i].name) + u" Class");
    EXPECT_EQ(classes[i].scriptId, expected[i].script);
    EXPECT_EQ(classes[i].creatable, expected[i].creatable);
  }
}

// One flag per class selects the expected values, so the test checks both sides: Report has its
// exceptions and no other class shares them.
TEST(TypeLibrary, OnlyReportRegistersBothThreadedAndWithoutCurVerProgrammableOrTypeLib) {
  for (const CoclassInfo& info : serverTypeLibrary().coclasses) {
    const bool report = std::u16string_view(info.name) == u"Report";
    // SCOPED_TRACE needs narrow text; the length is counted in char16_t units and the ASCII names
    // convert one unit at a time.
    SCOPED_TRACE(std::string(info.name, info.name + std::char_traits<char16_t>::length(info.name)));
    // The comparison heeds case: "both" is in lower case, "Apartment" is capitalised.
    EXPECT_EQ(std::u16string(info.threadingModel), report ? u"both" : u"Apartment");
    EXPECT_EQ(info.writesCurVer, !report);
    EXPECT_EQ(info.writesProgrammable, !report);
    EXPECT_EQ(info.writesTypeLib, !report);
  }
}

}  // namespace
