// Records of the setup model: exact bytes, older setting versions, refusals,
// truncation and whole-tree round trips.

#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "platform/ByteCursor.h"
#include "server/setup/Config.h"
#include "server/setup/GroupList.h"
#include "server/setup/SettingList.h"
#include "server/setup/tests/SetupTestSupport.h"

using namespace setup_test;

namespace {

constexpr GUID kVendor = makeGuid("{EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9}");

// Hand-built record pieces.
struct Record {
  ByteWriter w;
  Record& version(float v) {
    w.u32le(std::bit_cast<std::uint32_t>(v));
    return *this;
  }
  Record& block(std::initializer_list<std::uint16_t> shorts,
                std::initializer_list<std::uint32_t> longs = {}) {
    w.u32le(0x800);
    for (auto s : shorts) w.u16le(s);
    for (auto l : longs) w.u32le(l);
    return *this;
  }
  Record& str(const char16_t* text) {
    if (!text) return u32(0);
    const std::u16string_view view(text);
    w.u32le(static_cast<std::uint32_t>(view.size() * 2 + 2));
    w.utf16z(view);
    return *this;
  }
  Record& u16(std::uint16_t v) {
    w.u16le(v);
    return *this;
  }
  Record& u32(std::uint32_t v) {
    w.u32le(v);
    return *this;
  }
  Record& guid(const GUID& g) {
    w.guid(g);
    return *this;
  }
  Record& raw(const std::vector<std::uint8_t>& bytes) {
    w.bytes(bytes);
    return *this;
  }
  std::vector<std::uint8_t> bytes() const { return w.data(); }
};

// A choice list record with one choice "On" (value 1, default and current).
std::vector<std::uint8_t> oneChoiceList() {
  Record choice;
  choice.version(1.0f).block({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1}).str(u"On");
  return Record().version(1.0f).block({0xFFFF, 0xFFFF}).u32(1).raw(choice.bytes()).bytes();
}

// A setting record of the given version as that version wrote it.
std::vector<std::uint8_t> settingRecord(float version) {
  Record r;
  r.version(version)
      .block({0xFFFF, 0xFFFF, 1, 0, 0xFFFF, 0xFFFF, 0x00F0, 12, 2, 0, 1}, {0})
      .str(u"KW")
      .str(u"Prompt")
      .str(u"Help")
      .raw(oneChoiceList());
  if (version <= 1.2f) r.u16(0xBEEF);
  r.str(u"Setup").guid(kVendor).raw({0x55}).u32(64);
  if (version > 1.1f) {
    for (std::uint16_t v : {0xFFFF, 0xFFFF, 20, 21, 7, 8, 1, 2, 1, 1}) r.u16(v);
  }
  return r.bytes();
}

CComPtr<ICmos> newConfig() {
  CComPtr<ICmos> config;
  EXPECT_EQ(CConfig::CreateInstance(&config), S_OK);
  return config;
}

CConfig* impl(ICmos* p) { return static_cast<CConfig*>(p); }

// A configuration holding the small tree and two variables of one vendor GUID.
CComPtr<ICmos> builtConfig(SmallTree& tree) {
  CComPtr<ICmos> config = newConfig();
  CConfig* own = impl(config);
  own->m_spDataTree = tree.root;
  own->m_bValid = VARIANT_TRUE;
  own->m_ulNumVariableData = 2;
  own->m_ulMaxNumHideSettings = 11;
  own->m_ulMaxNumLockSettings = 12;
  own->AddVariableRecord(kVendor, CComBSTR(u"Setup"), 100);
  own->AddVariableRecord(kVendor, CComBSTR(u"SetupExtra"), 8);
  CSettingNode* a = setup_test::impl(tree.a.p);
  a->m_bstrVariableName = CComBSTR(u"Setup");
  a->m_VariableGuid = kVendor;
  a->m_ulVariableSize = 100;
  a->m_sBitOffset = 4;
  a->m_sBitSize = 1;
  a->m_bLockeable = VARIANT_TRUE;
  a->m_usLockOffset = 50;
  a->m_usLockValue = 1;
  a->m_usLockWidth = 1;
  a->m_usReserved2 = 9;
  tree.b->put_BiosKeyword(CComBSTR(u"BKEY"));
  tree.b->put_Locked(VARIANT_TRUE);
  tree.c->put_Hidden(VARIANT_TRUE);
  tree.c->put_NeedsReview(VARIANT_TRUE);
  return config;
}

}  // namespace

TEST(SetupRecords, ChoiceWithoutNameIsTheBlockAndACountOfZero) {
  CComPtr<IChoiceNode> choice;
  ASSERT_EQ(CChoiceNode::CreateInstance(&choice), S_OK);
  choice->put_CmosValue(0x0102);
  const std::vector<std::uint8_t> expected{0x00, 0x00, 0x80, 0x3F, 0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(savedBytes(choice.p), expected);
}

// Records longer than fit on the stack while they are put together, and
// the flags a save that clears leaves: each record as laid out by hand.
TEST(SetupRecords, GroupAndChoiceRecordsAreWrittenWholeAndCleanAfterAClearingSave) {
  const std::u16string longName(300, u'n');
  CComPtr<IGroupNode> top = makeGroup(longName.c_str());
  ASSERT_EQ(impl(top.p)->AppendChild(makeGroup(u"Sub")), S_OK);
  CComPtr<IChoiceNode> choice = makeChoice(longName.c_str(), 7);
  const auto groupRecord = [&](std::uint16_t flag) {
    const auto emptyList = [&] { return Record().version(1.0f).block({flag, 0xFFFF}).u32(0).bytes(); };
    Record sub;
    sub.version(1.0f).block({flag, 0xFFFF}).str(u"Sub").raw(emptyList()).raw(emptyList());
    Record r;
    r.version(1.0f).block({flag, 0xFFFF}).str(longName.c_str());
    r.version(1.0f).block({flag, 0xFFFF}).u32(1).raw(sub.bytes()).raw(emptyList());
    return r.bytes();
  };
  const auto choiceRecord = [&](std::uint16_t flag) {
    return Record().version(1.0f).block({flag, 0xFFFF, 0, 0, 7}).str(longName.c_str()).bytes();
  };
  EXPECT_EQ(savedBytes(top.p, TRUE), groupRecord(0xFFFF));
  EXPECT_EQ(savedBytes(top.p), groupRecord(0));
  EXPECT_EQ(savedBytes(choice.p, TRUE), choiceRecord(0xFFFF));
  EXPECT_EQ(savedBytes(choice.p), choiceRecord(0));
}

// Every object of the tree, a configuration never built, and texts of odd
// byte lengths and none at all.
TEST(SetupRecords, GetSizeMaxIsExactlyWhatSaveWrites) {
  SmallTree tree;
  CComPtr<ICmos> config = builtConfig(tree);
  CComPtr<IChoiceList> choices;
  ASSERT_EQ(tree.b->get_ChoiceList(&choices), S_OK);
  CComPtr<IChoiceNode> oddName = makeChoice(u"", 1);
  impl(oddName.p)->m_bstrName.Attach(SysAllocStringByteLen("\x41\x00\x42", 3));
  CComPtr<IChoiceNode> noName;
  ASSERT_EQ(CChoiceNode::CreateInstance(&noName), S_OK);
  const CComPtr<ICmos> neverBuilt = newConfig();
  const std::vector<std::pair<const char*, IUnknown*>> objects{
      {"configuration", config.p}, {"never built", neverBuilt.p}, {"group", tree.main.p},
      {"setting", tree.b.p},       {"choice list", choices.p},    {"odd name", oddName.p},
      {"no name", noName.p}};
  for (const auto& [name, object] : objects) {
    CComQIPtr<IPersistStreamInit> persist(object);
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK) << name;
    EXPECT_EQ(size.QuadPart, savedBytes(object).size()) << name;
  }
}

TEST(SetupRecords, SaveWithClearFlagStoresTheOldFlagThenCleans) {
  SmallTree tree;
  CComPtr<ICmos> config = builtConfig(tree);
  const std::vector<std::uint8_t> first = savedBytes(config.p, TRUE);
  EXPECT_EQ(first[8], 0xFF);  // RequiresSave as it was while being written
  EXPECT_EQ(dirtyOf(config.p), S_FALSE);
  const std::vector<std::uint8_t> second = savedBytes(config.p);
  EXPECT_EQ(second[8], 0x00);
  EXPECT_EQ(first.size(), second.size());
}

struct SettingVersionCase {
  const char* name;
  float version;
  bool hasTail;
};

class SettingVersions : public testing::TestWithParam<SettingVersionCase> {};

TEST_P(SettingVersions, OlderRecordsAreReadCompletely) {
  const SettingVersionCase& c = GetParam();
  std::vector<std::uint8_t> bytes = settingRecord(c.version);
  bytes.push_back(0xAB);  // the next record's first byte must stay unread
  CComPtr<ISettingNode> setting;
  ASSERT_EQ(CSettingNode::CreateInstance(&setting), S_OK);
  CComPtr<IStream> stream = streamOf(bytes);
  CComPtr<IPersistStreamInit> persist;
  setting->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist));
  ASSERT_EQ(persist->Load(stream), S_OK);
  BYTE next = 0;
  ASSERT_EQ(readExact(stream, &next, 1), S_OK);
  EXPECT_EQ(next, 0xAB);

  const CSettingNode* own = impl(setting.p);
  EXPECT_EQ(own->m_bRequiresSave, 0);
  EXPECT_EQ(own->m_sAdvanced, 1);
  EXPECT_EQ(own->m_bHidden, 0);
  EXPECT_EQ(own->m_bLocked, VARIANT_TRUE);
  EXPECT_EQ(own->m_bNeedsReview, VARIANT_TRUE);
  EXPECT_EQ(own->m_usBitMask, 0x00F0);
  EXPECT_EQ(own->m_sBitOffset, 12);
  EXPECT_EQ(own->m_sBitSize, 2);
  EXPECT_EQ(own->m_usDefaultValue, 1);
  EXPECT_EQ(own->m_bstrBiosKeyword.view(), u"KW");
  EXPECT_EQ(own->m_bstrName.view(), u"Prompt");
  EXPECT_EQ(own->m_bstrHelpString.view(), u"Help");
  EXPECT_EQ(own->m_bstrVariableName.view(), u"Setup");
  EXPECT_EQ(own->m_VariableGuid, kVendor);
  EXPECT_EQ(own->m_ulVariableSize, 64u);
  CComPtr<IChoiceNode> current;
  ASSERT_EQ(setting->get_CurrentChoice(&current), S_OK);
  EXPECT_EQ(nameOf(current.p), u"On");
  EXPECT_EQ(dirtyOf(setting.p), S_FALSE);
  EXPECT_EQ(own->m_bLockeable, c.hasTail ? VARIANT_TRUE : VARIANT_FALSE);
  EXPECT_EQ(own->m_bHideable, c.hasTail ? VARIANT_TRUE : VARIANT_FALSE);
  EXPECT_EQ(own->m_usLockOffset, c.hasTail ? 20 : 0);
  EXPECT_EQ(own->m_usHideOffset, c.hasTail ? 21 : 0);
  EXPECT_EQ(own->m_usReserved1, c.hasTail ? 7 : 0);
  EXPECT_EQ(own->m_usReserved2, c.hasTail ? 8 : 0);
  EXPECT_EQ(own->m_usLockValue, c.hasTail ? 1 : 0);
  EXPECT_EQ(own->m_usHideValue, c.hasTail ? 2 : 0);
  EXPECT_EQ(own->m_usLockWidth, c.hasTail ? 1 : 0);
  EXPECT_EQ(own->m_usHideWidth, c.hasTail ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Load, SettingVersions,
                         testing::Values(SettingVersionCase{"V1_0", 1.0f, false},
                                         SettingVersionCase{"V1_1", 1.1f, false},
                                         SettingVersionCase{"V1_2", 1.2f, true},
                                         SettingVersionCase{"V1_3", 1.3f, true}),
                         [](const auto& info) { return info.param.name; });

TEST(SetupRecords, CurrentSettingRecordIsWhatTheWriterWrites) {
  CComPtr<ISettingNode> setting;
  ASSERT_EQ(CSettingNode::CreateInstance(&setting), S_OK);
  ASSERT_EQ(loadFrom(setting.p, settingRecord(1.3f)), S_OK);
  std::vector<std::uint8_t> expected = settingRecord(1.3f);
  expected[8] = expected[9] = 0;                                          // loaded objects are clean
  const std::size_t choiceList = 4 + 30 + (4 + 6) + (4 + 14) + (4 + 10);  // version, block, three strings
  expected[choiceList + 8] = expected[choiceList + 9] = 0;
  expected[choiceList + 16 + 8] = expected[choiceList + 16 + 9] = 0;
  std::vector<std::uint8_t> saved = savedBytes(setting.p);
  const std::size_t reserved = expected.size() - 20 - 4 - 1;
  saved[reserved] = expected[reserved];  // the reserved byte is the writer's own
  EXPECT_EQ(saved, expected);
}

struct NewerVersionCase {
  const char* name;
  std::function<HRESULT(const std::vector<std::uint8_t>&)> load;
  float newest;
};

class NewerVersions : public testing::TestWithParam<NewerVersionCase> {};

template <class Class, class Interface>
HRESULT loadNew(const std::vector<std::uint8_t>& bytes) {
  CComPtr<Interface> object;
  EXPECT_EQ(Class::CreateInstance(&object), S_OK);
  return loadFrom(object.p, bytes);
}

TEST_P(NewerVersions, AreRefusedAndTheNewestIsRead) {
  const NewerVersionCase& c = GetParam();
  EXPECT_EQ(c.load(Record().version(1.4f).block({0, 0}).bytes()), E_FAIL);
  EXPECT_EQ(
      c.load(Record().version(std::bit_cast<float>(std::bit_cast<std::uint32_t>(c.newest) + 1)).bytes()),
      E_FAIL);
  EXPECT_EQ(c.load(Record().version(std::bit_cast<float>(0x7FC00000u)).bytes()), E_FAIL);  // NaN
  // A property block above 0x800 is refused too.
  Record badBlock;
  badBlock.version(c.newest).u32(0x801).raw(std::vector<std::uint8_t>(64, 0));
  EXPECT_EQ(c.load(badBlock.bytes()), E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(
    Load, NewerVersions,
    testing::Values(NewerVersionCase{"ChoiceNode", loadNew<CChoiceNode, IChoiceNode>, 1.0f},
                    NewerVersionCase{"ChoiceList", loadNew<CChoiceList, IChoiceList>, 1.0f},
                    NewerVersionCase{"SettingNode", loadNew<CSettingNode, ISettingNode>, 1.3f},
                    NewerVersionCase{"SettingList", loadNew<CSettingList, ISettingList>, 1.0f},
                    NewerVersionCase{"GroupNode", loadNew<CGroupNode, IGroupNode>, 1.0f},
                    NewerVersionCase{"GroupList", loadNew<CGroupList, IGroupList>, 1.0f},
                    NewerVersionCase{"Config", loadNew<CConfig, ICmos>, 1.0f}),
    [](const auto& info) { return info.param.name; });

TEST(SetupRecords, RoundTripOfATreeKeepsEveryField) {
  SmallTree tree;
  CComPtr<ICmos> config = builtConfig(tree);
  (void)savedBytes(config.p, TRUE);
  const std::vector<std::uint8_t> saved = savedBytes(config.p);

  CComPtr<ICmos> loaded = newConfig();
  ASSERT_EQ(loadFrom(loaded.p, saved), S_OK);
  EXPECT_EQ(savedBytes(loaded.p), saved);
  EXPECT_EQ(dirtyOf(loaded.p), S_FALSE);

  const CConfig* own = impl(loaded);
  EXPECT_EQ(own->m_bValid, VARIANT_TRUE);
  EXPECT_EQ(own->m_ulNumVariableData, 2u);
  EXPECT_EQ(own->m_ulMaxNumHideSettings, 11u);
  EXPECT_EQ(own->m_ulMaxNumLockSettings, 12u);
  ASSERT_EQ(own->VariableRecords().size(), 2u);
  EXPECT_EQ(own->VariableRecords()[1].Name.view(), u"SetupExtra");
  EXPECT_EQ(own->VariableRecords()[1].VendorGuid, kVendor);
  EXPECT_EQ(own->VariableRecords()[1].Size, 8u);

  CComPtr<IGroupNode> root;
  ASSERT_EQ(loaded->get_DataTree(&root), S_OK);
  EXPECT_EQ(nameOf(root.p), u"BIOS Settings");
  CComPtr<IGroupList> children;
  root->get_ChildList(&children);
  CComPtr<IGroupNode> main;
  children->GetFirst(&main);
  EXPECT_EQ(nameOf(main.p), u"Main");
  CComPtr<ISettingList> settings;
  main->get_SettingList(&settings);
  CComPtr<ISettingNode> a;
  settings->GetFirst(&a);
  EXPECT_EQ(impl(a.p)->m_usLockOffset, 50);
  EXPECT_EQ(impl(a.p)->m_usReserved2, 9);
  EXPECT_EQ(impl(a.p)->m_bLockeable, VARIANT_TRUE);
}

TEST(SetupRecords, EveryTruncationFailsAndLeavesTheConfigurationAsItWas) {
  SmallTree tree;
  CComPtr<ICmos> config = builtConfig(tree);
  const std::vector<std::uint8_t> saved = savedBytes(config.p);

  SmallTree other;
  CComPtr<ICmos> target = builtConfig(other);
  impl(target)->m_VariableRecords.pop_back();
  for (std::size_t length = 0; length < saved.size(); ++length) {
    const std::vector<std::uint8_t> cut(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_EQ(loadFrom(target.p, cut), E_FAIL) << "at " << length;
    CComPtr<IGroupNode> root;
    target->get_DataTree(&root);
    ASSERT_EQ(root.p, other.root.p);
    ASSERT_EQ(impl(target)->VariableRecords().size(), 1u);
    ASSERT_EQ(impl(target)->m_bRequiresSave, VARIANT_TRUE);
  }
}

TEST(SetupRecords, AFailedListLoadDropsWhatItAdded) {
  CComPtr<ISettingList> list;
  ASSERT_EQ(CSettingList::CreateInstance(&list), S_OK);
  list->Append(makeOnOff(u"Kept"));
  std::vector<std::uint8_t> bytes =
      Record().version(1.0f).block({0, 0}).u32(2).raw(settingRecord(1.3f)).bytes();
  EXPECT_EQ(loadFrom(list.p, bytes), E_FAIL);  // the second setting is missing
  LONG count = 0;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(dirtyOf(list.p), S_OK);
}

TEST(SetupRecords, NullStreamsAreRefused) {
  CComPtr<ICmos> config = newConfig();
  CComPtr<IPersistStreamInit> persist;
  config->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist));
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);
  EXPECT_EQ(persist->Save(nullptr, FALSE), E_POINTER);
  CLSID clsid{};
  ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Config);
}

TEST(SetupRecords, AConfigurationNeverBuiltSavesAnEmptyRoot) {
  CComPtr<ICmos> config = newConfig();
  const std::vector<std::uint8_t> saved = savedBytes(config.p);
  CComPtr<ICmos> loaded = newConfig();
  ASSERT_EQ(loadFrom(loaded.p, saved), S_OK);
  VARIANT_BOOL valid = -1;
  loaded->get_Valid(&valid);
  EXPECT_EQ(valid, VARIANT_FALSE);
}

struct HostileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class HostileRecords : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileRecords, FailCleanly) {
  CComPtr<ISettingList> list;
  ASSERT_EQ(CSettingList::CreateInstance(&list), S_OK);
  EXPECT_EQ(loadFrom(list.p, GetParam().bytes), E_FAIL);
  LONG count = -1;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Load, HostileRecords,
    testing::Values(
        HostileCase{"HugeElementCount", Record().version(1.0f).block({0, 0}).u32(0xFFFFFFFF).bytes()},
        HostileCase{"HugeStringCount", Record()
                                           .version(1.0f)
                                           .block({0, 0})
                                           .u32(1)
                                           .version(1.3f)
                                           .block({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0})
                                           .u32(0xFFFFFFF0)
                                           .raw({0x41, 0})
                                           .bytes()},
        HostileCase{"StringCountOfOne", Record()
                                            .version(1.0f)
                                            .block({0, 0})
                                            .u32(1)
                                            .version(1.3f)
                                            .block({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0})
                                            .u32(1)
                                            .raw({0x41, 0})
                                            .bytes()},
        HostileCase{"BlockVersionAbove800", Record().version(1.0f).u32(0x900).u16(0).u16(0).u32(0).bytes()},
        HostileCase{"Empty", {}}),
    [](const auto& info) { return info.param.name; });
