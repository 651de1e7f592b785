// The SMBIOS strings in the settings INI file: the section as exact text
// (a golden file), read back by the parser, and 8-bit conversion.

#include <gtest/gtest.h>

#include <string>

#include "server/smbios/tests/SmbiosTestSupport.h"
#include "testing/IniTestFile.h"

using namespace smbios_test;

namespace {

class SmbiosIni : public ini_test::IniTestFile {
 protected:
  std::string promptOf(const char* key) {
    char buffer[256] = {};
    int status = 0;
    EXPECT_TRUE(parser.GetPromptValue("SMBIOS.Values", key, buffer, sizeof buffer, &status)) << key;
    return buffer;
  }
};

TEST_F(SmbiosIni, WritesAllEightKeysWithThePromptMarkerExactly) {
  CComPtr<ISmbiosList> list = newList();
  nodeAt(list, 0)->put_Value(CComBSTR(u"Maker Inc."));
  nodeAt(list, 1)->put_Prompt(VARIANT_TRUE);
  nodeAt(list, 1)->put_Value(CComBSTR(u"Board X"));
  nodeAt(list, 7)->put_Value(CComBSTR(u"Tag 42"));
  ASSERT_EQ(impl(list)->WriteIni(&parser), S_OK);
  EXPECT_EQ(savedBody(), ini_test::goldenText("server/smbios/tests/golden/smbios_values.ini"));

  reopen();
  EXPECT_EQ(readBack("SMBIOS.Values", "SystemManufacturer"), "Maker Inc.");
  EXPECT_EQ(promptOf("SystemProduct"), "Board X");
  EXPECT_EQ(readBack("SMBIOS.Values", "ChassisAssetTag"), "Tag 42");
}

// The INI reader keeps 79 characters of a value, "$PROMPT$, " and the question included.
TEST_F(SmbiosIni, AQuestionOfAnyLengthIsReadBackAsStored) {
  for (const std::size_t length : {1u, 68u, 69u, 70u, 71u, 200u}) {
    SCOPED_TRACE(length);
    CComPtr<ISmbiosList> list = newList();
    CComPtr<ISmbiosNode> node = nodeAt(list, 1);
    ASSERT_EQ(node->put_Prompt(VARIANT_TRUE), S_OK);
    std::u16string question;
    for (std::size_t i = 0; i < length; ++i) question.push_back(static_cast<char16_t>(u'a' + i % 26));
    node->put_Value(CComBSTR(question));
    CComBSTR stored;
    ASSERT_EQ(node->get_Value(&stored), S_OK);
    ASSERT_EQ(impl(list)->WriteIni(&parser), S_OK);
    reopen();
    const std::u16string kept(stored.m_str, stored.Length());
    EXPECT_EQ(promptOf("SystemProduct"), std::string(kept.begin(), kept.end()));
  }
}

TEST_F(SmbiosIni, TheCursorEndsPastTheLastNode) {
  CComPtr<ISmbiosList> list = newList();
  CComPtr<ISmbiosNode> first;
  list->GetFirst(&first);
  ASSERT_EQ(impl(list)->WriteIni(&parser), S_OK);
  VARIANT_BOOL eol = VARIANT_FALSE;
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_TRUE);
}

TEST_F(SmbiosIni, TextIsWrittenInTheEightBitCodePageAndUnknownCharactersBecomeQuestionMarks) {
  CComPtr<ISmbiosList> list = newList();
  nodeAt(list, 0)->put_Value(CComBSTR(u"M\u00fcller \u20ac \u4e2d"));
  ASSERT_EQ(impl(list)->WriteIni(&parser), S_OK);
  EXPECT_NE(savedBody().find("SystemManufacturer=M\xfcller \x80 ?\r\n"), std::string::npos);
}

TEST_F(SmbiosIni, ANullWriterIsRefused) {
  CComPtr<ISmbiosList> list = newList();
  EXPECT_EQ(impl(list)->WriteIni(nullptr), E_POINTER);
}

}  // namespace
