// The fan-control records: the whole tree's round trip, hand-made records of
// the older setting versions, refusals, and records cut at every field.

#include <gtest/gtest.h>

#include <vector>

#include "server/common/tests/RecordTestSupport.h"
#include "server/fancontrol/ThermDepthGuard.h"
#include "server/fancontrol/tests/ThermTestSupport.h"
#include "testing/builders/RecordBuilder.h"

using namespace therm_test;
using fixture::RecordBuilder;
using record_test::dirtyOf;
using record_test::loadFrom;
using record_test::savedBytes;

namespace {

// A list record around already written element records.
RecordBuilder listRecord(const std::vector<RecordBuilder>& elements, std::uint32_t cursor = 0) {
  RecordBuilder record;
  record.version(1.0f).u32(static_cast<std::uint32_t>(elements.size())).u32(cursor);
  for (const RecordBuilder& element : elements) record.record(element);
  return record;
}

RecordBuilder choiceRecord(std::int32_t tag, std::u16string_view text) {
  RecordBuilder record;
  record.version(1.0f).propertyBlockHead().i32(tag).variantBstr(text);
  return record;
}

// A setting record of the given version with two text choices.
RecordBuilder settingRecord(float version, std::int32_t tag) {
  RecordBuilder record;
  record.version(version).variantBstr(u"Test2").variantBstr(u"Test1").u8(1).variantI4(0).variantI4(0).i32(
      tag);
  if (version >= 1.1f) record.variantBstr(u"Described");
  record.variantBstr(u"Named");
  if (version > 1.2f) record.u16(0xFFFF);
  if (version > 1.3f) record.u16(0xFFFF);
  record.record(listRecord({choiceRecord(1, u"Test1"), choiceRecord(2, u"Test2")}));
  return record;
}

RecordBuilder groupRecord(std::u16string_view name, std::int32_t tag, const RecordBuilder* children,
                          const RecordBuilder* settings) {
  RecordBuilder record;
  record.version(1.0f).string(name).i32(tag).u8(children ? 1 : 0);
  if (children) record.record(*children);
  record.u8(settings ? 1 : 0);
  if (settings) record.record(*settings);
  return record;
}

RecordBuilder smallTreeRecord() {
  const RecordBuilder settings = listRecord({settingRecord(1.4f, 1100), settingRecord(1.4f, 1200)});
  const RecordBuilder leaf = groupRecord(u"Leaf", 1000, nullptr, &settings);
  const RecordBuilder children = listRecord({leaf});
  const RecordBuilder root = groupRecord(u"Root", 20010, &children, nullptr);
  RecordBuilder record;
  record.version(1.0f).u8(1).record(root);
  return record;
}

CComPtr<IThermSetting> newSetting() {
  CComPtr<IThermSetting> setting;
  EXPECT_EQ(CCoThermSetting::CreateInstance(&setting.p), S_OK);
  return setting;
}

// Everything of a tree a client can see, in walk order.
struct Flat {
  std::vector<std::u16string> names;
  std::vector<LONG> tags;
  std::vector<CComVariant> values;
  std::vector<VARIANT_BOOL> flags;
};

Flat flatten(IThermGroup* root) {
  Flat flat;
  forEachGroup(root, [&](IThermGroup* group) {
    flat.names.push_back(nameOf(group));
    flat.tags.push_back(tagOf(group));
    for (const auto& setting : settingsOf(group)) {
      CCoThermSetting* own = impl(setting.p);
      flat.names.push_back(std::u16string(own->m_bstrName.view()));
      flat.names.push_back(std::u16string(own->m_bstrDescription.view()));
      flat.tags.push_back(own->m_lTag);
      flat.values.insert(flat.values.end(), {own->m_value, own->m_default, own->m_valueMin, own->m_valueMax});
      flat.flags.insert(flat.flags.end(),
                        {own->m_bBolded, own->m_bModified, static_cast<VARIANT_BOOL>(own->m_hasChoices)});
      for (const auto& choice : choicesOf(setting)) {
        flat.tags.push_back(tagOf(choice.p));
        flat.values.push_back(valueOf(choice.p));
      }
    }
  });
  return flat;
}

void expectSameTree(IThermGroup* a, IThermGroup* b) {
  const Flat x = flatten(a), y = flatten(b);
  EXPECT_EQ(x.names, y.names);
  EXPECT_EQ(x.tags, y.tags);
  EXPECT_EQ(x.flags, y.flags);
  ASSERT_EQ(x.values.size(), y.values.size());
  for (std::size_t i = 0; i < x.values.size(); ++i) {
    EXPECT_EQ(x.values[i].vt, y.values[i].vt) << i;
    EXPECT_TRUE(x.values[i] == y.values[i]) << i;
  }
}

TEST(ThermRecord, TheWholeTreeRoundTripsWithItsChangesAndMarks) {
  CComPtr<ITherm> saved = newTherm();
  CComPtr<IThermGroup> root = rootOf(saved);
  ASSERT_EQ(settingByTag(root, 2200)->put_Value(CComVariant(13.33f)), S_OK);
  ASSERT_EQ(settingByTag(root, 3100)->put_Value(CComVariant(u"30")), S_OK);
  ASSERT_EQ(settingByTag(root, 13200)->put_Value(CComVariant(u"ZoneB/ZoneC")), S_OK);
  settingByTag(root, 11300)->put_Bolded(VARIANT_TRUE);
  const std::vector<std::uint8_t> bytes = savedBytes(saved.p, TRUE);
  EXPECT_EQ(dirtyOf(saved.p), S_FALSE);

  CComPtr<ITherm> loaded = newTherm();
  ASSERT_EQ(loadFrom(loaded.p, bytes), S_OK);
  EXPECT_EQ(dirtyOf(loaded.p), S_FALSE);
  expectSameTree(root, rootOf(loaded));
  EXPECT_NE(rootOf(loaded), root);
  EXPECT_EQ(savedBytes(loaded.p), bytes);
}

TEST(ThermRecord, AComponentRecordWithoutATreeKeepsTheBuiltOne) {
  CComPtr<ITherm> therm = newTherm();
  CComPtr<IThermGroup> built = rootOf(therm);
  ASSERT_EQ(loadFrom(therm.p, RecordBuilder().version(1.0f).u8(0).bytes()), S_OK);
  EXPECT_EQ(rootOf(therm), built);
  EXPECT_EQ(dirtyOf(therm.p), S_OK) << "the built tree has never been saved";
}

TEST(ThermRecord, RestoringDefaultsIsAChangeToSaveOnlyWhereAValueGoesBack) {
  CComPtr<ITherm> therm = newTherm();
  CComPtr<IThermSetting> low = settingByTag(rootOf(therm), 2100);
  ASSERT_EQ(low->put_Value(CComVariant(LONG{40})), S_OK);
  ASSERT_EQ(low->put_Bolded(VARIANT_TRUE), S_OK);
  savedBytes(therm.p, TRUE);
  ASSERT_EQ(dirtyOf(therm.p), S_FALSE);
  ASSERT_EQ(therm->RestoreTavixDefaults(), S_OK);
  EXPECT_EQ(dirtyOf(therm.p), S_OK);
  VARIANT_BOOL modified = VARIANT_FALSE, bolded = VARIANT_FALSE;
  low->get_Modified(&modified);
  low->get_Bolded(&bolded);
  EXPECT_EQ(modified, VARIANT_TRUE);
  EXPECT_EQ(bolded, VARIANT_TRUE);
  savedBytes(therm.p, TRUE);
  ASSERT_EQ(therm->RestoreTavixDefaults(), S_OK);
  EXPECT_EQ(dirtyOf(therm.p), S_FALSE) << "nothing was left to put back";
}

TEST(ThermRecord, AnEmptyGroupNameIsWrittenAsTwoBytesAndReadBackEmpty) {
  CComPtr<IThermGroup> group;
  CCoThermGroup::CreateInstance(&group.p);
  impl(group.p)->SetTag(7);
  EXPECT_EQ(savedBytes(group.p), groupRecord(u"", 7, nullptr, nullptr).bytes());
  CComPtr<IThermGroup> loaded;
  CCoThermGroup::CreateInstance(&loaded.p);
  impl(loaded.p)->SetName(u"old");
  ASSERT_EQ(loadFrom(loaded.p, groupRecord(u"", 7, nullptr, nullptr).bytes()), S_OK);
  EXPECT_TRUE(impl(loaded.p)->m_bstrName);
  EXPECT_EQ(nameOf(loaded.p), u"");
}

TEST(ThermRecord, ASettingIsWrittenAsTheHandMadeVersionOnePointFour) {
  CComPtr<IThermSetting> setting = newSetting();
  CCoThermSetting* own = impl(setting.p);
  own->SetChoices(makeChoices({CComVariant(u"Test1"), CComVariant(u"Test2")}));
  own->SetValueMin(CComVariant(LONG{0}));  // turns it into a range setting...
  own->SetChoices(
      makeChoices({CComVariant(u"Test1"), CComVariant(u"Test2")}));  // ...and back, keeping 0 and 0
  own->m_default = u"Test2";
  own->m_value = u"Test1";
  own->SetTag(1200);
  own->SetDescription(u"Described");
  own->SetName(u"Named");
  own->m_bBolded = VARIANT_TRUE;
  own->m_bModified = VARIANT_TRUE;
  EXPECT_EQ(savedBytes(setting.p), settingRecord(1.4f, 1200).bytes());
}

struct VersionCase {
  const char* name;
  float version;
  const char16_t* description;
  VARIANT_BOOL bolded;
  VARIANT_BOOL modified;
};

class OlderSettingRecords : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OlderSettingRecords, ReadTheFieldsTheirVersionHolds) {
  const VersionCase& c = GetParam();
  CComPtr<IThermSetting> setting = newSetting();
  ASSERT_EQ(loadFrom(setting.p, settingRecord(c.version, 1200).bytes()), S_OK);
  CCoThermSetting* own = impl(setting.p);
  EXPECT_EQ(own->m_bstrDescription.view(), c.description);
  EXPECT_EQ(own->m_bstrName.view(), u"Named");
  EXPECT_EQ(own->m_bBolded, c.bolded);
  EXPECT_EQ(own->m_bModified, c.modified);
  EXPECT_TRUE(own->m_value == CComVariant(u"Test1"));
  EXPECT_TRUE(own->m_default == CComVariant(u"Test2"));
  const auto choices = choicesOf(setting);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_TRUE(valueOf(choices[0].p) == CComVariant(u"Test1"));
  EXPECT_TRUE(valueOf(choices[1].p) == CComVariant(u"Test2"));
  EXPECT_EQ(dirtyOf(setting.p), S_FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OlderSettingRecords,
    ::testing::Values(VersionCase{"V10", 1.0f, u"", VARIANT_FALSE, VARIANT_FALSE},
                      VersionCase{"V11", 1.1f, u"Described", VARIANT_FALSE, VARIANT_FALSE},
                      VersionCase{"V12", 1.2f, u"Described", VARIANT_FALSE, VARIANT_FALSE},
                      VersionCase{"V13", 1.3f, u"Described", VARIANT_TRUE, VARIANT_FALSE},
                      VersionCase{"V14", 1.4f, u"Described", VARIANT_TRUE, VARIANT_TRUE}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::function<CComPtr<IUnknown>()> make;
  std::vector<std::uint8_t> bytes;
};

class RefusedRecords : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedRecords, FailWithEFail) {
  CComPtr<IUnknown> object = GetParam().make();
  EXPECT_EQ(loadFrom(object.p, GetParam().bytes), E_FAIL);
}

template <class Class, class Interface>
CComPtr<IUnknown> made() {
  CComPtr<Interface> object;
  EXPECT_EQ(Class::CreateInstance(&object.p), S_OK);
  return CComPtr<IUnknown>(object.p);
}

std::vector<std::uint8_t> versionOnly(float version) {
  return RecordBuilder().version(version).u32(0).u32(0).bytes();
}

RecordBuilder deepGroups(int depth) {
  RecordBuilder group = groupRecord(u"g", 1, nullptr, nullptr);
  for (int i = 0; i < depth; ++i) {
    const RecordBuilder children = listRecord({group});
    group = groupRecord(u"g", 1, &children, nullptr);
  }
  return group;
}

INSTANTIATE_TEST_SUITE_P(
    Records, RefusedRecords,
    ::testing::Values(
        RefusalCase{"SettingOfVersion15", made<CCoThermSetting, IThermSetting>,
                    settingRecord(1.5f, 1).bytes()},
        RefusalCase{"GroupOfVersion11", made<CCoThermGroup, IThermGroup>, versionOnly(1.1f)},
        RefusalCase{"ListOfVersion11", made<CCoThermGroupList, IThermGroupList>, versionOnly(1.1f)},
        RefusalCase{"ChoiceOfVersion11", made<CCoThermChoice, IThermChoice>, versionOnly(1.1f)},
        RefusalCase{"ComponentOfVersion11", made<CCoTherm, ITherm>, versionOnly(1.1f)},
        RefusalCase{"ChoicePropertyBlockAbove0x800", made<CCoThermChoice, IThermChoice>,
                    RecordBuilder().version(1.0f).propertyBlockHead(0x801).i32(1).variantI4(1).bytes()},
        RefusalCase{"ChoiceHoldingAnObject", made<CCoThermChoice, IThermChoice>,
                    RecordBuilder()
                        .version(1.0f)
                        .propertyBlockHead()
                        .i32(1)
                        .u16(13)
                        .u32(0)
                        .u32(0)
                        .u32(0)
                        .u32(0)
                        .bytes()},
        RefusalCase{"ListCountBeyondTheBytes", made<CCoThermChoiceList, IThermChoiceList>,
                    RecordBuilder().version(1.0f).u32(0x7FFFFFFF).u32(0).bytes()},
        RefusalCase{"GroupNameBeyondTheBytes", made<CCoThermGroup, IThermGroup>,
                    RecordBuilder().version(1.0f).u32(0xFFFFFFF0).bytes()},
        RefusalCase{"HasTreeByteOfTwo", made<CCoTherm, ITherm>, RecordBuilder().version(1.0f).u8(2).bytes()},
        RefusalCase{"GroupsNestedTooDeep", made<CCoThermGroup, IThermGroup>,
                    deepGroups(CThermDepthGuard::kMaxDepth + 1).bytes()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThermRecord, GroupsNestedToTheLimitStillLoad) {
  CComPtr<IThermGroup> group;
  CCoThermGroup::CreateInstance(&group.p);
  EXPECT_EQ(loadFrom(group.p, deepGroups(CThermDepthGuard::kMaxDepth - 1).bytes()), S_OK);
}

TEST(ThermRecord, AStoredCursorBeyondTheListIsPutAtItsEnd) {
  CComPtr<IThermChoiceList> list;
  CCoThermChoiceList::CreateInstance(&list.p);
  ASSERT_EQ(loadFrom(list.p, listRecord({choiceRecord(1, u"a"), choiceRecord(2, u"b")}, 99).bytes()), S_OK);
  VARIANT_BOOL eol = VARIANT_FALSE;
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_TRUE);
  EXPECT_EQ(static_cast<CCoThermChoiceList*>(list.p)->Cursor(), 2u);
  CComPtr<IThermChoice> choice;
  EXPECT_EQ(list->GetNext(&choice), E_FAIL);
}

TEST(ThermRecord, ALoadAppendsBehindTheElementsAlreadyHeld) {
  CComPtr<IThermGroupList> list;
  CCoThermGroupList::CreateInstance(&list.p);
  CComPtr<IThermGroup> held;
  CCoThermGroup::CreateInstance(&held.p);
  list->Append(held);
  ASSERT_EQ(loadFrom(list.p, listRecord({groupRecord(u"x", 58, nullptr, nullptr)}).bytes()), S_OK);
  LONG count = 0;
  list->get_Count(&count);
  EXPECT_EQ(count, 2);
}

TEST(ThermRecord, ATreeRecordCutAtAnyFieldFailsAndFreesWhatWasRead) {
  const RecordBuilder whole = smallTreeRecord();
  {
    CComPtr<ITherm> therm = newTherm();
    ASSERT_EQ(loadFrom(therm.p, whole.bytes()), S_OK);
    EXPECT_EQ(nameOf(rootOf(therm).p), u"Root");
  }
  for (const std::size_t at : whole.boundaries()) {
    for (const std::size_t cut : {at, at + 1}) {
      if (cut >= whole.bytes().size()) continue;
      SCOPED_TRACE(cut);
      CComPtr<ITherm> therm = newTherm();
      const std::vector<std::uint8_t> bytes(whole.bytes().begin(), whole.bytes().begin() + cut);
      EXPECT_EQ(loadFrom(therm.p, bytes), E_FAIL);
    }
  }
}

TEST(ThermRecord, GetSizeMaxIsAtLeastWhatSaveWrites) {
  CComPtr<ITherm> therm = newTherm();
  std::vector<CComPtr<IUnknown>> objects{CComPtr<IUnknown>(therm.p)};
  forEachGroup(rootOf(therm), [&](IThermGroup* group) {
    objects.emplace_back(group);
    for (const auto& setting : settingsOf(group)) {
      objects.emplace_back(setting.p);
      for (const auto& choice : choicesOf(setting)) objects.emplace_back(choice.p);
    }
  });
  for (IUnknown* object : objects) {
    CComQIPtr<IPersistStreamInit> persist(object);
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_GE(size.QuadPart, savedBytes(object).size());
  }
}

}  // namespace
