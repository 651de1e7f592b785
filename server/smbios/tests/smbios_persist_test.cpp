// The SMBIOS records: their exact bytes, the round trip, and damaged or cut
// records, which fail and leave the nodes that a load did not reach.

#include <gtest/gtest.h>

#include <vector>

#include "server/common/tests/RecordTestSupport.h"
#include "server/smbios/tests/SmbiosTestSupport.h"
#include "testing/builders/RecordBuilder.h"

using namespace smbios_test;
using record_test::dirtyOf;
using record_test::loadFrom;
using record_test::savedBytes;

namespace {

// A node record: version 1.0, {RequiresSave, Valid, Prompt, MaxLength}, value.
fixture::RecordBuilder nodeRecord(std::u16string_view value, bool prompt, std::uint16_t maxLength,
                                  float version = 1.0f) {
  fixture::RecordBuilder record;
  record.version(version).propertyBlockHead().u16(0xFFFF).u16(0xFFFF).u16(prompt ? 0xFFFF : 0).u16(maxLength);
  record.string(value);
  return record;
}

fixture::RecordBuilder listRecord(std::uint32_t count, float version = 1.0f) {
  fixture::RecordBuilder record;
  record.version(version).propertyBlockHead().u16(0xFFFF).u16(0xFFFF).string(u"help").string(u"name").u32(
      count);
  for (std::uint32_t i = 0; i < count && i < 8; ++i)
    record.record(nodeRecord(u"Value " + std::u16string(1, u'0' + i), i == 1, 31));
  return record;
}

TEST(SmbiosRecord, ANewListIsWrittenAsTheHandMadeRecord) {
  CComPtr<ISmbiosList> list = newList();
  list->put_HelpString(CComBSTR(u"help"));
  list->put_Name(CComBSTR(u"name"));
  for (std::size_t i = 0; i < 8; ++i) {
    CComPtr<ISmbiosNode> node = nodeAt(list, i);
    node->put_MaxValueLength(31);
    node->put_Prompt(i == 1 ? VARIANT_TRUE : VARIANT_FALSE);
    node->put_Value(CComBSTR(u"Value " + std::u16string(1, u'0' + i)));
  }
  EXPECT_EQ(savedBytes(list.p), listRecord(8).bytes());
}

TEST(SmbiosRecord, SaveAndLoadKeepValuesPromptsAndMaximumsAndTheTableTexts) {
  CComPtr<ISmbiosList> saved = newList();
  nodeAt(saved, 0)->put_Value(CComBSTR(u"Maker Inc."));
  nodeAt(saved, 1)->put_Prompt(VARIANT_TRUE);
  nodeAt(saved, 1)->put_Value(CComBSTR(u"Enter the product name"));
  nodeAt(saved, 7)->put_MaxValueLength(12);
  nodeAt(saved, 7)->put_Value(CComBSTR(u"Tag-0042"));
  const std::vector<std::uint8_t> bytes = savedBytes(saved.p, TRUE);
  EXPECT_EQ(dirtyOf(saved.p), S_FALSE);

  CComPtr<ISmbiosList> loaded = newList();
  nodeAt(loaded, 0)->put_DisplayName(CComBSTR(u"changed"));
  ASSERT_EQ(loadFrom(loaded.p, bytes), S_OK);
  EXPECT_EQ(dirtyOf(loaded.p), S_FALSE);
  EXPECT_EQ(text(&ISmbiosNode::get_DisplayName, nodeAt(loaded, 0)), u"changed") << "not part of the record";
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    CComPtr<ISmbiosNode> a = nodeAt(saved, i), b = nodeAt(loaded, i);
    EXPECT_EQ(valueOf(b), valueOf(a));
    VARIANT_BOOL pa = 0, pb = 0;
    a->get_Prompt(&pa);
    b->get_Prompt(&pb);
    EXPECT_EQ(pb, pa);
    SHORT ma = 0, mb = 0;
    a->get_MaxValueLength(&ma);
    b->get_MaxValueLength(&mb);
    EXPECT_EQ(mb, ma);
    EXPECT_EQ(text(&ISmbiosNode::get_IniKeyword, b), text(&ISmbiosNode::get_IniKeyword, a));
    EXPECT_EQ(text(&ISmbiosNode::get_VarName, b), text(&ISmbiosNode::get_VarName, a));
  }
  EXPECT_EQ(text(&ISmbiosNode::get_DisplayName, nodeAt(loaded, 1)), u"System Product Name");
}

TEST(SmbiosRecord, AfterALoadNothingIsDirtyUntilTheNextChange) {
  CComPtr<ISmbiosList> list = newList();
  ASSERT_EQ(loadFrom(list.p, listRecord(8).bytes()), S_OK);
  EXPECT_EQ(dirtyOf(list.p), S_FALSE);
  nodeAt(list, 3)->put_Value(CComBSTR(u"SN"));
  EXPECT_EQ(dirtyOf(list.p), S_OK);
}

TEST(SmbiosRecord, ARecordOfFewerNodesLoadsTheFirstOnes) {
  CComPtr<ISmbiosList> list = newList();
  ASSERT_EQ(loadFrom(list.p, listRecord(2).bytes()), S_OK);
  EXPECT_EQ(valueOf(nodeAt(list, 1)), u"Value 1");
  EXPECT_EQ(valueOf(nodeAt(list, 2)), u"");
  LONG count = 0;
  list->get_Count(&count);
  EXPECT_EQ(count, 8);
}

struct DamageCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class DamagedRecords : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedRecords, AreRefusedWithEFail) {
  CComPtr<ISmbiosList> list = newList();
  EXPECT_EQ(loadFrom(list.p, GetParam().bytes), E_FAIL);
  LONG count = 0;
  list->get_Count(&count);
  EXPECT_EQ(count, 8);
}

std::vector<std::uint8_t> withNode(fixture::RecordBuilder list, const fixture::RecordBuilder& node) {
  list.record(node);
  return list.bytes();
}

fixture::RecordBuilder listHead(std::uint32_t count) {
  fixture::RecordBuilder record;
  record.version(1.0f).propertyBlockHead().u16(0xFFFF).u16(0xFFFF).string(u"").string(u"").u32(count);
  return record;
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecords,
    ::testing::Values(
        DamageCase{"NewerListVersion", listRecord(8, 1.1f).bytes()},
        DamageCase{"NineNodes", listRecord(9).bytes()},
        DamageCase{"CountFarBeyondTheNodes", listRecord(0xFFFFFFFF).bytes()},
        DamageCase{"NewerNodeVersion", withNode(listHead(1), nodeRecord(u"x", false, 31, 1.1f))},
        DamageCase{"NodeMaximumOfZero", withNode(listHead(1), nodeRecord(u"x", false, 0))},
        DamageCase{"NegativeNodeMaximum", withNode(listHead(1), nodeRecord(u"x", false, 0x8000))},
        DamageCase{"PropertyBlockAbove0x800",
                   fixture::RecordBuilder().version(1.0f).propertyBlockHead(0x801).u16(0).u16(0).bytes()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmbiosRecord, ValuesThatPutValueRefusesStillLoadAndKeepTheNodesBehind) {
  const std::u16string held[] = {u"V1\r\n[Injected]\r\nK=1", std::u16string(u"A\0B", 3)};
  fixture::RecordBuilder record = listHead(3);
  for (const std::u16string& value : held) record.record(nodeRecord(value, false, 31));
  record.record(nodeRecord(u"Behind", false, 31));
  CComPtr<ISmbiosList> list = newList();
  ASSERT_EQ(loadFrom(list.p, record.bytes()), S_OK);
  EXPECT_EQ(valueOf(nodeAt(list, 0)), held[0]);
  EXPECT_EQ(valueOf(nodeAt(list, 1)), held[1]);
  EXPECT_EQ(valueOf(nodeAt(list, 2)), u"Behind");
}

TEST(SmbiosRecord, ARecordCutAtAnyByteFailsAndKeepsTheNodesNotReached) {
  const fixture::RecordBuilder whole = listRecord(8);
  for (std::size_t length = 0; length < whole.bytes().size(); ++length) {
    SCOPED_TRACE(length);
    CComPtr<ISmbiosList> list = newList();
    const std::vector<std::uint8_t> cut(whole.bytes().begin(), whole.bytes().begin() + length);
    EXPECT_EQ(loadFrom(list.p, cut), E_FAIL);
    EXPECT_EQ(valueOf(nodeAt(list, 7)), u"");
    LONG count = 0;
    list->get_Count(&count);
    EXPECT_EQ(count, 8);
  }
}

TEST(SmbiosRecord, ANodeCutInItsValueKeepsItsOldState) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node = nodeAt(list, 0);
  node->put_Value(CComBSTR(u"Old"));
  const std::vector<std::uint8_t> whole = nodeRecord(u"Newer value", true, 12).bytes();
  EXPECT_EQ(loadFrom(node.p, std::vector<std::uint8_t>(whole.begin(), whole.end() - 3)), E_FAIL);
  EXPECT_EQ(valueOf(node), u"Old");
  VARIANT_BOOL prompt = VARIANT_TRUE;
  node->get_Prompt(&prompt);
  EXPECT_EQ(prompt, VARIANT_FALSE);
  SHORT maxLength = 0;
  node->get_MaxValueLength(&maxLength);
  EXPECT_EQ(maxLength, 31);
}

}  // namespace

namespace {

TEST(SmbiosRecord, GetSizeMaxIsExactlyWhatSaveWrites) {
  CComPtr<ISmbiosList> list = newList();
  nodeAt(list, 0)->put_Value(CComBSTR(u"Maker Inc."));
  list->put_Name(nullptr);
  CComQIPtr<IPersistStreamInit> persist(list);
  ULARGE_INTEGER size{};
  ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, savedBytes(list.p).size());
}

}  // namespace
