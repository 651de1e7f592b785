// The SMBIOS list and its nodes: the fixed table, cutting of values and
// questions, enumeration and the whole-list commands.

#include <gtest/gtest.h>

#include <string>

#include "server/smbios/SmbiosConfig.h"
#include "server/smbios/tests/SmbiosTestSupport.h"
#include "server/typelib/ServerErrors.h"

using namespace smbios_test;

namespace {

struct TableRow {
  const char16_t* displayName;
  const char16_t* keyword;
  SHORT maxLength;
  const char16_t* varName;
  const char16_t* varKey;
};

constexpr TableRow kTable[] = {
    {u"System Manufacturer", u"SystemManufacturer", 31, u"1.4", u"SMBIOS01"},
    {u"System Product Name", u"SystemProduct", 31, u"1.5", u"SMBIOS01"},
    {u"System Version", u"SystemVersion", 23, u"1.6", u"SMBIOS01"},
    {u"System Serial Number", u"SystemSerialNum", 31, u"1.7", u"SMBIOS01"},
    {u"Chassis Manufacturer", u"ChassisManufacturer", 31, u"3.4", u"SMBIOS01"},
    {u"Chassis Version", u"ChassisVersion", 23, u"3.6", u"SMBIOS01"},
    {u"Chassis Serial Number", u"ChassisSerialNum", 31, u"3.7", u"SMBIOS01"},
    {u"Chassis Asset Tag", u"ChassisAssetTag", 31, u"3.8", u"SMBIOS02"},
};

TEST(SmbiosList, ANewListHoldsTheEightStringsOfTheTableEmptyAndWithoutPrompts) {
  CComPtr<ISmbiosList> list = newList();
  LONG count = 0;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  ASSERT_EQ(count, 8);
  for (std::size_t i = 0; i < 8; ++i) {
    CComPtr<ISmbiosNode> node = nodeAt(list, i);
    SCOPED_TRACE(i);
    EXPECT_EQ(text(&ISmbiosNode::get_DisplayName, node), kTable[i].displayName);
    EXPECT_EQ(text(&ISmbiosNode::get_IniKeyword, node), kTable[i].keyword);
    EXPECT_EQ(text(&ISmbiosNode::get_VarName, node), kTable[i].varName);
    EXPECT_EQ(text(&ISmbiosNode::get_VarKey, node), kTable[i].varKey);
    EXPECT_EQ(text(&ISmbiosNode::get_HelpString, node), u"");
    EXPECT_EQ(valueOf(node), u"");
    SHORT maxLength = 0;
    EXPECT_EQ(node->get_MaxValueLength(&maxLength), S_OK);
    EXPECT_EQ(maxLength, kTable[i].maxLength);
    VARIANT_BOOL prompt = VARIANT_TRUE, valid = VARIANT_FALSE;
    EXPECT_EQ(node->get_Prompt(&prompt), S_OK);
    EXPECT_EQ(prompt, VARIANT_FALSE);
    EXPECT_EQ(node->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
  }
}

TEST(SmbiosList, TheVariableKeysAreTheConfiguredOnes) {
  EXPECT_EQ(std::u16string(smbios_config::kStringsVarKey), u"SMBIOS01");
  EXPECT_EQ(std::u16string(smbios_config::kAssetTagVarKey), u"SMBIOS02");
}

struct CutCase {
  const char* name;
  std::size_t node;
  bool prompt;
  std::size_t length;
  std::size_t stored;
  HRESULT answer;
};

class ValueCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(ValueCuts, StoreTheTextCutToTheLimitAndSayWhy) {
  const CutCase& c = GetParam();
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node = nodeAt(list, c.node);
  ASSERT_EQ(node->put_Prompt(c.prompt ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  std::u16string given;
  for (std::size_t i = 0; i < c.length; ++i) given.push_back(static_cast<char16_t>(u'a' + i % 26));
  EXPECT_EQ(node->put_Value(CComBSTR(given)), c.answer);
  EXPECT_EQ(valueOf(node), given.substr(0, c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ValueCuts,
    ::testing::Values(
        CutCase{"ManufacturerAtItsMaximum", 0, false, 31, 31, S_OK},
        CutCase{"ManufacturerOneOver", 0, false, 32, 31, QRN_E_SMBIOS_VALUE_TRUNCATED},
        CutCase{"VersionOneOver", 2, false, 24, 23, QRN_E_SMBIOS_VALUE_TRUNCATED},
        CutCase{"VersionAtItsMaximum", 2, false, 23, 23, S_OK}, CutCase{"EmptyValue", 7, false, 0, 0, S_OK},
        CutCase{"QuestionOfSixtyNine", 2, true, 69, 69, S_OK},
        // Seventy would make a value one longer than an INI reader keeps.
        CutCase{"QuestionOfSeventyKeepsSixtyNine", 2, true, 70, 69, QRN_E_SMBIOS_PROMPT_TRUNCATED},
        CutCase{"QuestionOfSeventyOneKeepsSixtyNine", 2, true, 71, 69, QRN_E_SMBIOS_PROMPT_TRUNCATED},
        CutCase{"LongQuestion", 0, true, 500, 69, QRN_E_SMBIOS_PROMPT_TRUNCATED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmbiosNode, ClearingThePromptKeepsALongQuestion) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node = nodeAt(list, 2);
  node->put_Prompt(VARIANT_TRUE);
  const std::u16string question(60, u'q');
  ASSERT_EQ(node->put_Value(CComBSTR(question)), S_OK);
  ASSERT_EQ(node->put_Prompt(VARIANT_FALSE), S_OK);
  EXPECT_EQ(valueOf(node), question);
}

TEST(SmbiosNode, ANullValueIsRefusedAndChangesNothing) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node = nodeAt(list, 0);
  node->put_Value(CComBSTR(u"Maker"));
  EXPECT_EQ(node->put_Value(nullptr), E_POINTER);
  EXPECT_EQ(valueOf(node), u"Maker");
}

TEST(SmbiosNode, ALineBreakOrNulIsRefusedAndKeepsTheOldValue) {
  const std::u16string refused[] = {u"V1\r\n[Injected]\r\nK=1", u"A\rB", u"A\nB", std::u16string(u"A\0B", 3),
                                    u"\n"};
  for (const bool prompt : {false, true}) {
    for (const std::u16string& text : refused) {
      SCOPED_TRACE(std::string(prompt ? "question " : "value ") + std::to_string(text.size()));
      CComPtr<ISmbiosList> list = newList();
      CSmbiosNode* node = static_cast<CSmbiosNode*>(nodeAt(list, 0).p);
      node->put_Prompt(prompt ? VARIANT_TRUE : VARIANT_FALSE);
      node->put_Value(CComBSTR(u"Maker"));
      node->m_bRequiresSave = VARIANT_FALSE;
      EXPECT_EQ(node->put_Value(CComBSTR(text)), E_INVALIDARG);
      EXPECT_EQ(valueOf(node), u"Maker");
      EXPECT_EQ(node->m_bRequiresSave, VARIANT_FALSE);
    }
  }
}

TEST(SmbiosNode, AnyNonZeroPromptIsStoredAsTrue) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node = nodeAt(list, 0);
  ASSERT_EQ(node->put_Prompt(static_cast<VARIANT_BOOL>(1)), S_OK);
  VARIANT_BOOL prompt = 0;
  node->get_Prompt(&prompt);
  EXPECT_EQ(prompt, VARIANT_TRUE);
}

TEST(SmbiosNode, SetterRefusals) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node = nodeAt(list, 0);
  EXPECT_EQ(node->put_HelpString(nullptr), E_FAIL);
  EXPECT_EQ(node->put_MaxValueLength(0), E_FAIL);
  EXPECT_EQ(node->put_MaxValueLength(-5), E_FAIL);
  SHORT maxLength = 0;
  node->get_MaxValueLength(&maxLength);
  EXPECT_EQ(maxLength, 31);
  EXPECT_EQ(node->get_Value(nullptr), E_POINTER);
  EXPECT_EQ(node->get_Prompt(nullptr), E_POINTER);
  EXPECT_EQ(node->get_MaxValueLength(nullptr), E_POINTER);
}

TEST(SmbiosNode, EverySetterMarksTheNodeDirty) {
  using Setter = HRESULT (*)(ISmbiosNode*);
  const Setter setters[] = {
      [](ISmbiosNode* n) { return n->put_Value(CComBSTR(u"x")); },
      [](ISmbiosNode* n) { return n->put_Prompt(VARIANT_TRUE); },
      [](ISmbiosNode* n) { return n->put_DisplayName(CComBSTR(u"x")); },
      [](ISmbiosNode* n) { return n->put_IniKeyword(CComBSTR(u"x")); },
      [](ISmbiosNode* n) { return n->put_HelpString(CComBSTR(u"x")); },
      [](ISmbiosNode* n) { return n->put_MaxValueLength(5); },
      [](ISmbiosNode* n) { return n->put_VarName(CComBSTR(u"x")); },
      [](ISmbiosNode* n) { return n->put_VarKey(CComBSTR(u"x")); },
  };
  for (const Setter setter : setters) {
    CComPtr<ISmbiosList> list = newList();
    CSmbiosNode* node = static_cast<CSmbiosNode*>(nodeAt(list, 0).p);
    node->m_bRequiresSave = VARIANT_FALSE;
    ASSERT_EQ(setter(node), S_OK);
    EXPECT_EQ(node->m_bRequiresSave, VARIANT_TRUE);
  }
}

TEST(SmbiosList, EnumerationEndsWithANullNodeThenFails) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> node;
  ASSERT_EQ(list->GetFirst(&node), S_OK);
  EXPECT_EQ(node, nodeAt(list, 0));
  for (std::size_t i = 1; i < 8; ++i) {
    node.Release();
    ASSERT_EQ(list->GetNext(&node), S_OK);
    EXPECT_EQ(node, nodeAt(list, i));
  }
  VARIANT_BOOL eol = VARIANT_TRUE;
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_FALSE);
  node.Release();
  ASSERT_EQ(list->GetNext(&node), S_OK);
  EXPECT_FALSE(node);
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_TRUE);
  EXPECT_EQ(list->GetNext(&node), E_FAIL);
}

TEST(SmbiosList, NotValidRefusesItsGettersButStillAnswersValid) {
  CComPtr<ISmbiosList> list = newList();
  impl(list)->m_bValid = VARIANT_FALSE;
  LONG count = 0;
  VARIANT_BOOL flag = VARIANT_TRUE;
  CComPtr<ISmbiosNode> node;
  CComBSTR text;
  EXPECT_EQ(list->get_Count(&count), E_FAIL);
  EXPECT_EQ(list->get_EOL(&flag), E_FAIL);
  EXPECT_EQ(list->GetFirst(&node), E_FAIL);
  EXPECT_EQ(list->GetNext(&node), E_FAIL);
  EXPECT_EQ(list->get_Name(&text), E_FAIL);
  EXPECT_EQ(list->get_HelpString(&text), E_FAIL);
  EXPECT_EQ(list->get_Valid(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(list->get_Count(nullptr), E_POINTER);
}

TEST(SmbiosList, InitListRefusesAListThatHasNodes) {
  CComPtr<ISmbiosList> list = newList();
  EXPECT_EQ(list->InitList(), E_FAIL);
  LONG count = 0;
  list->get_Count(&count);
  EXPECT_EQ(count, 8);
}

TEST(SmbiosList, ClearAndResetLeaveEmptyStringsWithoutPrompts) {
  CComPtr<ISmbiosList> list = newList();
  for (std::size_t i = 0; i < 8; ++i) {
    nodeAt(list, i)->put_Prompt(VARIANT_TRUE);
    nodeAt(list, i)->put_Value(CComBSTR(u"Something"));
  }
  impl(list)->m_bRequiresSave = VARIANT_FALSE;
  ASSERT_EQ(list->ClearAllStrings(), S_OK);
  ASSERT_EQ(list->ResetAllPromptFlags(), S_OK);
  EXPECT_EQ(impl(list)->m_bRequiresSave, VARIANT_TRUE);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(valueOf(nodeAt(list, i)), u"");
    VARIANT_BOOL prompt = VARIANT_TRUE;
    nodeAt(list, i)->get_Prompt(&prompt);
    EXPECT_EQ(prompt, VARIANT_FALSE);
  }
}

TEST(SmbiosList, OnlyItsOwnInterfaceSupportsErrorInfo) {
  CComPtr<ISmbiosList> list = newList();
  CComQIPtr<ISupportErrorInfo> support(list);
  ASSERT_TRUE(support);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISmbiosList), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISmbiosNode), S_FALSE);
}

}  // namespace
