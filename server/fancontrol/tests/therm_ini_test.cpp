// The fan-control values in the settings INI file: the sections and keys as
// exact text (a golden file), read back by the parser, and the tag rules.

#include <gtest/gtest.h>

#include "server/common/tests/RecordTestSupport.h"
#include "server/fancontrol/ThermN6Builder.h"
#include "server/fancontrol/tests/ThermTestSupport.h"
#include "testing/IniTestFile.h"

using namespace therm_test;

namespace {

class ThermIni : public ini_test::IniTestFile {};

// The tree with a choice, a range given as text, a range end and a fan's frequency changed.
CComPtr<ITherm> changedTherm() {
  CComPtr<ITherm> therm = newTherm();
  CComPtr<IThermGroup> root = rootOf(therm);
  EXPECT_EQ(settingByTag(root, 2200)->put_Value(CComVariant(13.33f)), S_OK);
  EXPECT_EQ(settingByTag(root, 2400)->put_Value(CComVariant(LONG{-125})), S_OK);
  EXPECT_EQ(settingByTag(root, 3100)->put_Value(CComVariant(u"30")), S_OK);
  EXPECT_EQ(settingByTag(root, 12200)->put_Value(CComVariant(u"ZoneA/ZoneB/ZoneC")), S_OK);
  EXPECT_EQ(settingByTag(root, 12400)->put_Value(CComVariant(u"~23")), S_OK);
  return therm;
}

TEST_F(ThermIni, WritesTwentyOneKeysInSixSectionsExactly) {
  CComPtr<ITherm> therm = changedTherm();
  ASSERT_EQ(static_cast<CCoTherm*>(therm.p)->WriteIni(&parser), S_OK);
  EXPECT_EQ(savedBody(), ini_test::goldenText("server/fancontrol/tests/golden/therm_values.ini"));

  reopen();
  EXPECT_EQ(readBack("Therm.ZoneB", "TempDelta(Celsius)"), "13.33");
  EXPECT_EQ(readBack("Therm.ZoneC", "TempLow(Celsius)"), "30");
  EXPECT_EQ(readBack("Therm.FanE/FanF", "Mapping"), "ZoneA/ZoneB/ZoneC");
  LONG duty = -1;
  int status = 0;
  ASSERT_TRUE(parser.GetIntValue("Therm.FanD", "DutyLow(%)", &duty, &status));
  EXPECT_EQ(duty, 100);
}

TEST_F(ThermIni, DecimalsUseAPointWhateverTheUsersLocale) {
  const UserLocale german(0x0407);
  CComPtr<ITherm> therm = changedTherm();
  ASSERT_EQ(static_cast<CCoTherm*>(therm.p)->WriteIni(&parser), S_OK);
  EXPECT_EQ(savedBody(), ini_test::goldenText("server/fancontrol/tests/golden/therm_values.ini"));
}

TEST_F(ThermIni, ALoadedTreeWritesItsLoadedValues) {
  CComPtr<ITherm> saved = changedTherm();
  CComPtr<ITherm> loaded = newTherm();
  ASSERT_EQ(record_test::loadFrom(loaded.p, record_test::savedBytes(saved.p)), S_OK);
  ASSERT_EQ(static_cast<CCoTherm*>(loaded.p)->WriteIni(&parser), S_OK);
  EXPECT_EQ(savedBody(), ini_test::goldenText("server/fancontrol/tests/golden/therm_values.ini"));
}

struct TagCase {
  LONG tag;
  const char* section;  // null: the tag has no key
  const char* key;
};

TEST_F(ThermIni, TheTagAloneGivesSectionAndKey) {
  const TagCase cases[] = {
      {1234, "Therm.ZoneA", "TempDelta(Celsius)"},
      {3599, "Therm.ZoneC", "ResponseTime(Seconds)"},
      {11200, "Therm.FanD", "Mapping"},
      {13499, "Therm.FanG", "Frequency(Hertz)"},
      {1600, nullptr, nullptr},
      {1000, nullptr, nullptr},
      {999, nullptr, nullptr},
      {4100, nullptr, nullptr},
      {11100, nullptr, nullptr},
      {14200, nullptr, nullptr},
      {11500, nullptr, nullptr},
      {-1100, nullptr, nullptr},
      {20010, nullptr, nullptr},
  };
  CThermN6Builder builder;
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.tag);
    CComPtr<IThermSetting> setting = makeRange(0, 10);
    impl(setting.p)->SetTag(c.tag);
    impl(setting.p)->SetDefault(CComVariant(LONG{7}));
    const HRESULT hr = builder.WriteIniSetting(setting, &parser);
    if (!c.section) {
      EXPECT_EQ(hr, E_FAIL);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(readBack(c.section, c.key), "7");
  }
}

TEST_F(ThermIni, RefusalsWriteNothing) {
  CComPtr<ITherm> therm = newTherm();
  auto* own = static_cast<CCoTherm*>(therm.p);
  EXPECT_EQ(own->WriteIni(nullptr), E_POINTER);
  EXPECT_EQ(lastErrorText(), u"An invalid pointer was provided to the method.");
  own->m_spRoot.Release();
  EXPECT_EQ(own->WriteIni(&parser), E_FAIL);
  EXPECT_EQ(lastErrorText(),
            u"No thermal configuration tree has been retrieved.  Cannot dump values to INI.");
  EXPECT_EQ(savedBody(), "");
  CThermN6Builder builder;
  EXPECT_EQ(builder.WriteIniTree(nullptr, &parser), E_POINTER);
  EXPECT_EQ(builder.WriteIniSetting(nullptr, &parser), E_POINTER);
}

}  // namespace
