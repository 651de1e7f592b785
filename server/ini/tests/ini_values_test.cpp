// Getting and setting values in memory, as the server's writers and self-tests do.

#include <gtest/gtest.h>

#include <string>

#include "server/ini/QuarnexParser.h"
#include "server/ini/tests/IniTestFolder.h"

namespace {

struct Values : ::testing::Test {
  CQuarnexParser parser;
  int status = 0;
  char buffer[100] = {};

  void set(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(parser.SetStringValue(section, key, value, &status));
    ASSERT_EQ(status, IniStatus::Done);
  }
};

struct StringCase {
  const char* name;
  std::string stored;
  std::size_t size;
  std::string read;
  int status;
};

class StringValues : public Values, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringValues, AreTrimmedUnquotedAndCut) {
  set("S", "k", GetParam().stored.c_str());
  ASSERT_TRUE(parser.GetStringValue("S", "k", buffer, GetParam().size, &status));
  EXPECT_EQ(std::string(buffer), GetParam().read);
  EXPECT_EQ(status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringValues,
    ::testing::Values(
        StringCase{"Plain", "2.7", 100, "2.7", IniStatus::Done},
        StringCase{"QuotedWithBlanks", "  \"a b\"  ", 100, "a b", IniStatus::Done},
        StringCase{"OnlyOneQuote", "\"", 100, "\"", IniStatus::Done},
        StringCase{"BlanksOnlyIsEmpty", "    ", 100, "", IniStatus::ValueEmpty},
        StringCase{"EmptyQuotesIsEmpty", "\"\"", 100, "", IniStatus::ValueEmpty},
        StringCase{"NothingIsEmpty", "", 100, "", IniStatus::ValueEmpty},
        StringCase{"CutToBufferSize", "abcdef", 4, "abc", IniStatus::Done},
        StringCase{"CutBeforeTrimming", "ab   cd", 5, "ab", IniStatus::Done},
        StringCase{"PromptWithoutComma", "$PROMPT Serial", 100, "$PROMPT Serial", IniStatus::PromptMalformed},
        StringCase{"PromptMarkerAtEnd", "Serial PROMPT$", 100, "Serial PROMPT$", IniStatus::PromptMalformed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Values, PromptValueAskedAsStringIsRefused) {
  for (const char* prompt : {"$PROMPT$, Serial number", "$prompt$,serial"}) {
    set("SMBIOS.Values", "SystemSerialNumber", prompt);
    EXPECT_FALSE(parser.GetStringValue("SMBIOS.Values", "SystemSerialNumber", buffer, sizeof buffer, &status))
        << prompt;
    EXPECT_EQ(status, IniStatus::NotAcceptable) << prompt;
  }
}

TEST_F(Values, MissingSectionOrKeyGivesTheDefault) {
  set("S", "present", "1");
  ASSERT_TRUE(parser.GetStringValue("S", "absent", buffer, sizeof buffer, &status, "fallback"));
  EXPECT_EQ(status, IniStatus::KeyMissing);
  EXPECT_STREQ(buffer, "fallback");
  ASSERT_TRUE(parser.GetStringValue("Other", "present", buffer, sizeof buffer, &status, "fallback"));
  EXPECT_EQ(status, IniStatus::SectionMissing);
  EXPECT_STREQ(buffer, "fallback");
  ASSERT_TRUE(parser.GetStringValue("Other", "present", buffer, 4, &status, "fallback"));
  EXPECT_STREQ(buffer, "fal");
  ASSERT_TRUE(parser.GetStringValue("Other", "present", buffer, sizeof buffer, &status));
  EXPECT_STREQ(buffer, "");
}

TEST_F(Values, EmptyFileHasNoSections) {
  ASSERT_TRUE(parser.GetString("S", "k", buffer, sizeof buffer, &status, nullptr));
  EXPECT_EQ(status, IniStatus::SectionMissing);
}

TEST_F(Values, ShortKeyDoesNotMatchALongerOne) {
  set("S", "A10", "ten");
  ASSERT_TRUE(parser.GetString("S", "A1", buffer, sizeof buffer, &status, nullptr));
  EXPECT_EQ(status, IniStatus::KeyMissing);
  set("S", "A1", "one");
  ASSERT_TRUE(parser.GetString("S", "A10", buffer, sizeof buffer, &status, nullptr));
  EXPECT_STREQ(buffer, "ten");
  ASSERT_TRUE(parser.GetString("S", "A1", buffer, sizeof buffer, &status, nullptr));
  EXPECT_STREQ(buffer, "one");
}

struct PromptCase {
  const char* name;
  std::string stored;
  bool answer;
  std::string read;
  int status;
};

class PromptValues : public Values, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptValues, GiveTheQuestionText) {
  set("SMBIOS.Values", "AssetTag", GetParam().stored.c_str());
  EXPECT_EQ(parser.GetPromptValue("SMBIOS.Values", "AssetTag", buffer, sizeof buffer, &status, "Ask"),
            GetParam().answer);
  EXPECT_EQ(status, GetParam().status);
  if (GetParam().answer) {
    EXPECT_EQ(std::string(buffer), GetParam().read);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromptValues,
    ::testing::Values(PromptCase{"Written", "$PROMPT$, Enter the asset tag", true, "Enter the asset tag", 1},
                      PromptCase{"Quoted", "$PROMPT$, \" Tag \" ", true, " Tag ", 1},
                      PromptCase{"LowerCase", "$prompt$,tag", true, "tag", 1},
                      PromptCase{"NoTextGivesDefault", "$PROMPT$,   ", true, "Ask", 1},
                      PromptCase{"MarkerOnlyGivesDefault", "$PROMPT", true, "Ask",
                                 IniStatus::PromptMalformed},
                      PromptCase{"NotAPrompt", "Tag 7", false, "", IniStatus::NotPrompt},
                      PromptCase{"EmptyIsNotAPrompt", "", false, "", IniStatus::NotPrompt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Values, PromptOfMissingKeyFails) {
  EXPECT_FALSE(parser.GetPromptValue("S", "k", buffer, sizeof buffer, &status, "Ask"));
  EXPECT_EQ(status, IniStatus::SectionMissing);
  set("S", "other", "1");
  EXPECT_FALSE(parser.GetPromptValue("S", "k", buffer, sizeof buffer, &status, "Ask"));
  EXPECT_EQ(status, IniStatus::KeyMissing);
}

struct IntCase {
  const char* name;
  std::string stored;
  bool answer;
  LONG value;
};

class IntValues : public Values, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntValues, AreDecimalWithOptionalSign) {
  set("Therm.ZoneB", "TempLow(Celsius)", GetParam().stored.c_str());
  LONG value = 999;
  EXPECT_EQ(parser.GetIntValue("Therm.ZoneB", "TempLow(Celsius)", &value, &status), GetParam().answer);
  EXPECT_EQ(status, GetParam().answer ? IniStatus::Done : IniStatus::NotAcceptable);
  EXPECT_EQ(value, GetParam().answer ? GetParam().value : 999);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntValues,
    ::testing::Values(IntCase{"Zero", "0", true, 0}, IntCase{"Digits", "125", true, 125},
                      IntCase{"Negative", "-125", true, -125}, IntCase{"Plus", "+7", true, 7},
                      IntCase{"StopsAtLetters", "12abc", true, 12}, IntCase{"Blanks", "  42  ", true, 42},
                      IntCase{"LeadingZeros", "007", true, 7}, IntCase{"ZeroZero", "00", true, 0},
                      IntCase{"Largest", "2147483647", true, 2147483647},
                      IntCase{"Smallest", "-2147483648", true, -2147483647 - 1},
                      IntCase{"TooLarge", "2147483648", false, 0},
                      IntCase{"TooSmall", "-2147483649", false, 0}, IntCase{"Letters", "abc", false, 0},
                      IntCase{"SignOnly", "-", false, 0}, IntCase{"Empty", "", false, 0},
                      IntCase{"Fraction", ".5", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Values, MissingIntLeavesTheValue) {
  LONG value = 17;
  ASSERT_TRUE(parser.GetIntValue("S", "k", &value, &status));
  EXPECT_EQ(status, IniStatus::SectionMissing);
  EXPECT_EQ(value, 17);
  set("S", "other", "1");
  ASSERT_TRUE(parser.GetIntValue("S", "k", &value, &status));
  EXPECT_EQ(status, IniStatus::KeyMissing);
  EXPECT_EQ(value, 17);
}

TEST_F(Values, IntSetterWritesDecimalText) {
  for (LONG value : {0, 5, -125, 65243, 2147483647, -2147483647 - 1}) {
    ASSERT_TRUE(parser.SetIntValue("ReferenceSystem", "ReferenceChecksum", value, &status));
    ASSERT_TRUE(
        parser.GetString("ReferenceSystem", "ReferenceChecksum", buffer, sizeof buffer, &status, nullptr));
    EXPECT_EQ(std::string(buffer), std::to_string(value));
    LONG back = 0;
    ASSERT_TRUE(parser.GetIntValue("ReferenceSystem", "ReferenceChecksum", &back, &status));
    EXPECT_EQ(back, value);
  }
}

struct BoolCase {
  const char* stored;
  bool answer;
  bool value;
};

class BoolValues : public Values, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(BoolValues, AreWordsOrNumbers) {
  set("S", "flag", GetParam().stored);
  bool value = !GetParam().value;
  EXPECT_EQ(parser.GetBoolValue("S", "flag", &value, &status), GetParam().answer);
  if (GetParam().answer) {
    EXPECT_EQ(status, IniStatus::Done);
    EXPECT_EQ(value, GetParam().value);
  } else {
    EXPECT_EQ(status, IniStatus::NotAcceptable);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoolValues,
                         ::testing::Values(BoolCase{"TRUE", true, true}, BoolCase{"true", true, true},
                                           BoolCase{"T", true, true}, BoolCase{"1", true, true},
                                           BoolCase{"-1", true, true}, BoolCase{"FALSE", true, false},
                                           BoolCase{"f", true, false}, BoolCase{"0", true, false},
                                           BoolCase{"yes", false, false}, BoolCase{"2", false, false},
                                           BoolCase{"", false, false},
                                           BoolCase{"$PROMPT$, x", false, false}));

TEST_F(Values, BoolSetterWritesWords) {
  ASSERT_TRUE(parser.SetBoolValue("S", "on", true, &status));
  ASSERT_TRUE(parser.SetBoolValue("S", "off", false, &status));
  ASSERT_TRUE(parser.GetString("S", "on", buffer, sizeof buffer, &status, nullptr));
  EXPECT_STREQ(buffer, "TRUE");
  ASSERT_TRUE(parser.GetString("S", "off", buffer, sizeof buffer, &status, nullptr));
  EXPECT_STREQ(buffer, "FALSE");
}

TEST_F(Values, MissingBoolLeavesTheValue) {
  bool value = true;
  ASSERT_TRUE(parser.GetBoolValue("S", "k", &value, &status));
  EXPECT_EQ(status, IniStatus::SectionMissing);
  EXPECT_TRUE(value);
}

TEST_F(Values, SettingAKeyAgainReplacesValueAndLetterCase) {
  set("S", "Count", "1");
  set("S", "COUNT", "2");
  ASSERT_TRUE(parser.GetString("S", "count", buffer, sizeof buffer, &status, nullptr));
  EXPECT_STREQ(buffer, "2");
}

struct RefusedCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
};

class RefusedText : public Values, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedText, ThatTheFileCouldNotCarryBack) {
  EXPECT_FALSE(parser.SetStringValue(GetParam().section, GetParam().key, GetParam().value, &status));
  EXPECT_EQ(status, IniStatus::NotAcceptable);
  ASSERT_TRUE(parser.GetString(GetParam().section, "k", buffer, sizeof buffer, &status, nullptr));
  EXPECT_EQ(status, IniStatus::SectionMissing);
}

const std::string kKey80(80, 'k');

INSTANTIATE_TEST_SUITE_P(Cases, RefusedText,
                         ::testing::Values(RefusedCase{"SectionWithBracket", "a]b", "k", "v"},
                                           RefusedCase{"SectionWithEquals", "a=b", "k", "v"},
                                           RefusedCase{"SectionWithLineEnd", "a\nb", "k", "v"},
                                           RefusedCase{"EmptyKey", "S", "", "v"},
                                           RefusedCase{"BlankKey", "S", "   ", "v"},
                                           RefusedCase{"NullKey", "S", nullptr, "v"},
                                           RefusedCase{"KeyWithEquals", "S", "a=b", "v"},
                                           RefusedCase{"KeyStartingAComment", "S", " ;k", "v"},
                                           RefusedCase{"KeyOf80Characters", "S", kKey80.c_str(), "v"},
                                           RefusedCase{"ValueWithLineEnd", "S", "k", "a\r\nb"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Values, NullStatusAndNullValueAreAccepted) {
  EXPECT_TRUE(parser.SetStringValue("S", "k", nullptr, nullptr));
  EXPECT_TRUE(parser.GetStringValue("S", "k", buffer, sizeof buffer, nullptr));
  EXPECT_STREQ(buffer, "");
  LONG value = 0;
  EXPECT_FALSE(parser.GetIntValue("S", "k", nullptr, &status));
  EXPECT_FALSE(parser.GetString("S", "k", nullptr, 10, &status, nullptr));
  EXPECT_TRUE(parser.GetString("S", "k", nullptr, 0, &status, nullptr));
  EXPECT_FALSE(parser.GetIntValue("S", "k", &value, nullptr));
}

TEST_F(Values, RemoveKeyDropsRecordAndLine) {
  set("S", "a", "1");
  set("S", "b", "2");
  ASSERT_TRUE(parser.RemoveKey("S", "A", &status));
  EXPECT_EQ(status, IniStatus::Done);
  ASSERT_TRUE(parser.GetString("S", "a", buffer, sizeof buffer, &status, nullptr));
  EXPECT_EQ(status, IniStatus::KeyMissing);
  ASSERT_TRUE(parser.RemoveKey("S", "a", &status));
  EXPECT_EQ(status, IniStatus::KeyMissing);
  ASSERT_TRUE(parser.RemoveKey("Other", "a", &status));
  EXPECT_EQ(status, IniStatus::SectionMissing);

  IniTestFolder folder;
  ASSERT_TRUE(parser.WriteIniFile(&status, folder.File("out.ini").c_str()));
  EXPECT_EQ(IniTestFolder::Read(folder.File("out.ini")), "[S]\r\nb=2\r\n");
}

}  // namespace
