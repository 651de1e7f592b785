// Values of fan-control settings: range and choice checks, the types kept,
// Modified, and the refusals with their error texts.

#include <gtest/gtest.h>

#include "server/fancontrol/tests/ThermTestSupport.h"

using namespace therm_test;

namespace {

CComVariant boolTrue() {
  CComVariant value;
  value.vt = VT_BOOL;
  value.boolVal = VARIANT_TRUE;
  return value;
}

struct RangeCase {
  const char* name;
  LONG minimum, maximum;
  CComVariant given;
  bool accepted;
  CComVariant stored;  // the value afterwards when accepted
};

class RangeValues : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeValues, AreCheckedAgainstTheRange) {
  const RangeCase& c = GetParam();
  CComPtr<IThermSetting> setting = makeRange(c.minimum, c.maximum);
  ASSERT_EQ(impl(setting.p)->SetDefault(CComVariant(c.minimum)), S_OK);
  const HRESULT hr = setting->put_Value(c.given);
  if (c.accepted) {
    EXPECT_EQ(hr, S_OK);
    const CComVariant value = valueOf(setting.p);
    EXPECT_EQ(value.vt, c.stored.vt);
    EXPECT_TRUE(value == c.stored);
  } else {
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(lastErrorText(), u"The value provided is not valid.");
    EXPECT_TRUE(valueOf(setting.p) == CComVariant(c.minimum));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, RangeValues,
    ::testing::Values(
        RangeCase{"LowEnd", 5, 505, CComVariant(LONG{5}), true, CComVariant(LONG{5})},
        RangeCase{"Inside", 5, 505, CComVariant(LONG{305}), true, CComVariant(LONG{305})},
        RangeCase{"HighEnd", 5, 505, CComVariant(LONG{505}), true, CComVariant(LONG{505})},
        RangeCase{"Negative", 5, 505, CComVariant(LONG{-50}), false, {}},
        RangeCase{"BelowLow", 5, 505, CComVariant(LONG{2}), false, {}},
        RangeCase{"AboveHigh", 5, 505, CComVariant(LONG{5000}), false, {}},
        RangeCase{"TextInteger", 0, 100, CComVariant(u"30"), true, CComVariant(u"30")},
        RangeCase{"TextWithDecimalPoint", 0, 100, CComVariant(u"30.0"), false, {}},
        RangeCase{"TextFraction", 0, 100, CComVariant(u"29.6"), false, {}},
        RangeCase{"NotANumber", 0, 100, CComVariant(u"warm"), false, {}},
        RangeCase{"FractionKeptAsItsInteger", 0, 100, CComVariant(29.6f), true, CComVariant(LONG{30})},
        RangeCase{"DoubleKeptAsItsInteger", 0, 100, CComVariant(12.2), true, CComVariant(LONG{12})},
        RangeCase{"TrueIsMinusOne", 25, 50, boolTrue(), false, {}},
        RangeCase{"NegativeRange", -125, 125, CComVariant(LONG{-125}), true, CComVariant(LONG{-125})}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
  const char* name;
  std::vector<CComVariant> choices;
  CComVariant given;
  bool accepted;
};

class ChoiceValues : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceValues, MustEqualAChoiceAfterConversion) {
  const ChoiceCase& c = GetParam();
  CComPtr<IThermSetting> setting = makeChoiceSetting(c.choices);
  ASSERT_EQ(impl(setting.p)->SetDefault(c.choices.front()), S_OK);
  EXPECT_EQ(setting->put_Value(c.given), c.accepted ? S_OK : E_FAIL);
  const CComVariant value = valueOf(setting.p);
  if (c.accepted) {
    EXPECT_EQ(value.vt, c.given.vt) << "kept in the type in which it was given";
  } else {
    EXPECT_TRUE(value == c.choices.front());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ChoiceValues,
    ::testing::Values(
        ChoiceCase{
            "IntegerChoice", {CComVariant(LONG{5}), CComVariant(LONG{10})}, CComVariant(LONG{10}), true},
        ChoiceCase{
            "NoSuchInteger", {CComVariant(LONG{5}), CComVariant(LONG{10})}, CComVariant(LONG{15}), false},
        ChoiceCase{"FloatAsText", {CComVariant(2.5f), CComVariant(13.33f)}, CComVariant(u"13.33"), true},
        ChoiceCase{"FloatItself", {CComVariant(2.5f), CComVariant(13.33f)}, CComVariant(13.33f), true},
        ChoiceCase{"NearlyTheFloat", {CComVariant(2.5f), CComVariant(13.33f)}, CComVariant(13.3f), false},
        ChoiceCase{"Text", {CComVariant(u"ZoneB"), CComVariant(u"FullDuty")}, CComVariant(u"FullDuty"), true},
        ChoiceCase{"TextIsCaseSensitive",
                   {CComVariant(u"ZoneB"), CComVariant(u"FullDuty")},
                   CComVariant(u"fullduty"),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlainCase {
  const char* name;
  std::vector<CComVariant> choices;  // none: a range from -125 to 125
  const char16_t* typed;             // as typed where the decimal point is "."
  const char16_t* typedWithComma;    // as typed where it is ","
  const char16_t* stored;
};

class NumberText : public ::testing::TestWithParam<PlainCase> {};

// The INI file carries the text to a DOS tool that reads digits: a number given
// as text is kept in the plain decimal form of the number it was checked as.
TEST_P(NumberText, IsKeptInThePlainFormOfTheNumberChecked) {
  const PlainCase& c = GetParam();
  for (const LCID locale : {LCID{0x0409}, LCID{0x0407}}) {
    SCOPED_TRACE(locale);
    const UserLocale user(locale);
    CComPtr<IThermSetting> setting = c.choices.empty() ? makeRange(-125, 125) : makeChoiceSetting(c.choices);
    ASSERT_EQ(impl(setting.p)->SetDefault(c.choices.empty() ? CComVariant(LONG{0}) : c.choices.front()),
              S_OK);
    ASSERT_EQ(setting->put_Value(CComVariant(locale == 0x0407 ? c.typedWithComma : c.typed)), S_OK);
    const CComVariant value = valueOf(setting.p);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), c.stored);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberText,
    ::testing::Values(
        PlainCase{"RangeInExponentForm", {}, u"1e1", u"1e1", u"10"},
        PlainCase{"RangeNegativeInExponentForm", {}, u"-1E2", u"-1E2", u"-100"},
        PlainCase{"RangeWithBlanksAndALeadingZero", {}, u" 030", u" 030", u"30"},
        PlainCase{"RangePlain", {}, u"-125", u"-125", u"-125"},
        PlainCase{"RealChoiceInExponentForm",
                  {CComVariant(2.5f), CComVariant(15.0f), CComVariant(13.33f)},
                  u"1.5E1",
                  u"1,5E1",
                  u"15"},
        PlainCase{"RealChoiceWithAFractionInExponentForm",
                  {CComVariant(2.5f), CComVariant(15.0f), CComVariant(13.33f)},
                  u"1.333e+1",
                  u"1,333e+1",
                  u"13.33"},
        PlainCase{"RealChoiceWithAFraction",
                  {CComVariant(2.5f), CComVariant(15.0f), CComVariant(13.33f)},
                  u"2.5",
                  u"2,5",
                  u"2.5"},
        PlainCase{"IntegerChoiceInExponentForm",
                  {CComVariant(LONG{5}), CComVariant(LONG{10})},
                  u"1E1",
                  u"1E1",
                  u"10"},
        PlainCase{"TextChoice", {CComVariant(u"ZoneB"), CComVariant(u"1e1")}, u"1e1", u"1e1", u"1e1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThermSetting, AChoiceTextIsReadInTheUsersLocale) {
  const UserLocale german(0x0407);
  CComPtr<IThermSetting> setting = makeChoiceSetting({CComVariant(2.5f), CComVariant(13.33f)});
  EXPECT_EQ(setting->put_Value(CComVariant(u"13,33")), S_OK);
}

TEST(ThermSetting, AnEmptyChoiceListAcceptsNothing) {
  CComPtr<IThermSetting> setting = makeChoiceSetting({});
  EXPECT_EQ(setting->put_Value(CComVariant(LONG{1})), E_FAIL);
}

TEST(ThermSetting, ModifiedIsSetByAnotherValueOnlyAndSurvivesRestore) {
  CComPtr<IThermSetting> setting = makeRange(0, 100);
  impl(setting.p)->SetDefault(CComVariant(LONG{50}));
  VARIANT_BOOL modified = VARIANT_TRUE;
  ASSERT_EQ(setting->put_Value(CComVariant(LONG{50})), S_OK);
  setting->get_Modified(&modified);
  EXPECT_EQ(modified, VARIANT_FALSE);
  ASSERT_EQ(setting->put_Value(CComVariant(u"50")), S_OK);
  setting->get_Modified(&modified);
  EXPECT_EQ(modified, VARIANT_FALSE) << "the text compares in the current value's type";
  ASSERT_EQ(setting->put_Value(CComVariant(LONG{60})), S_OK);
  setting->get_Modified(&modified);
  EXPECT_EQ(modified, VARIANT_TRUE);
  ASSERT_EQ(setting->RestoreTavixDefault(), S_OK);
  setting->get_Modified(&modified);
  EXPECT_EQ(modified, VARIANT_TRUE);
  EXPECT_TRUE(valueOf(setting.p) == CComVariant(LONG{50}));
}

TEST(ThermSetting, ALimitThatIsNotANumberChangesNothing) {
  CComPtr<IThermSetting> setting = makeRange(25, 50);
  EXPECT_TRUE(FAILED(impl(setting.p)->SetValueMax(CComVariant(u"cant make into a long"))));
  CComVariant max;
  ASSERT_EQ(setting->get_ValueMax(&max), S_OK);
  EXPECT_TRUE(max == CComVariant(LONG{50}));
}

TEST(ThermSetting, ALimitGivenAsTextIsStoredAsAnInteger) {
  CComPtr<IThermSetting> setting = makeRange(20, 20);
  ASSERT_EQ(impl(setting.p)->SetValueMax(CComVariant(u"40")), S_OK);
  CComVariant max;
  setting->get_ValueMax(&max);
  EXPECT_EQ(max.vt, VT_I4);
  EXPECT_EQ(max.lVal, 40);
}

TEST(ThermSetting, RangeAndChoiceGettersRefuseTheOtherKind) {
  CComPtr<IThermSetting> choice = makeChoiceSetting({CComVariant(LONG{1})});
  CComVariant limit;
  EXPECT_EQ(choice->get_ValueMax(&limit), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"This setting uses choices.  Minimum and maximum values are unsupported.");
  EXPECT_EQ(choice->get_ValueMin(&limit), E_FAIL);
  CComPtr<IThermSetting> range = makeRange(0, 1);
  CComPtr<IThermChoiceList> list;
  EXPECT_EQ(range->GetChoices(&list), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"This setting does not have a list of settings to choose from.");
  EXPECT_EQ(range->GetChoices(nullptr), E_FAIL);
  EXPECT_EQ(range->HasChoices(nullptr), E_FAIL);
  EXPECT_EQ(range->get_Modified(nullptr), E_POINTER);
  EXPECT_EQ(range->get_Bolded(nullptr), E_FAIL);
}

TEST(ThermSetting, SettingALimitTurnsAChoiceSettingIntoARangeOne) {
  CComPtr<IThermSetting> setting = makeChoiceSetting({CComVariant(LONG{1})});
  ASSERT_EQ(impl(setting.p)->SetValueMin(CComVariant(LONG{0})), S_OK);
  VARIANT_BOOL has = VARIANT_TRUE;
  setting->HasChoices(&has);
  EXPECT_EQ(has, VARIANT_FALSE);
  EXPECT_FALSE(impl(setting.p)->m_spChoices);
}

TEST(ThermSetting, BoldedKeepsTheWordAsGivenWithoutMarkingASave) {
  CComPtr<IThermSetting> setting = makeRange(0, 1);
  impl(setting.p)->m_bRequiresSave = FALSE;
  ASSERT_EQ(setting->put_Bolded(static_cast<VARIANT_BOOL>(1)), S_OK);
  VARIANT_BOOL bolded = 0;
  setting->get_Bolded(&bolded);
  EXPECT_EQ(bolded, 1);
  EXPECT_FALSE(impl(setting.p)->m_bRequiresSave);
}

TEST(ThermChoice, AnEmptyValueIsRefusedBeforeTheNullPointer) {
  CComPtr<IThermChoice> choice;
  ASSERT_EQ(CCoThermChoice::CreateInstance(&choice.p), S_OK);
  EXPECT_EQ(choice->get_Value(nullptr), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"The choice's value has not been set.");
  impl(choice.p)->SetValue(CComVariant(LONG{1}));
  EXPECT_EQ(choice->get_Value(nullptr), E_POINTER);
  EXPECT_EQ(lastErrorText(), u"An invalid pointer has been provided to CCoThermChoice");
}

// Enumeration of each list kind: two elements, then a null one, then the end.
template <class List, class Element, class ListClass, class ElementClass>
void enumeratesTwo() {
  CComPtr<List> list;
  ASSERT_EQ(ListClass::CreateInstance(&list.p), S_OK);
  CComPtr<Element> first, second, got;
  ASSERT_EQ(ElementClass::CreateInstance(&first.p), S_OK);
  ASSERT_EQ(ElementClass::CreateInstance(&second.p), S_OK);
  VARIANT_BOOL eol = VARIANT_FALSE;
  LONG count = -1;
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_TRUE);
  EXPECT_EQ(list->GetFirst(&got), S_OK);
  EXPECT_FALSE(got);
  EXPECT_EQ(list->GetNext(&got), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"The end of the list has already been reached.");
  ASSERT_EQ(list->Append(first), S_OK);
  ASSERT_EQ(list->Append(second), S_OK);
  EXPECT_EQ(list->Append(first), E_FAIL);
  list->get_Count(&count);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(list->GetFirst(&got), S_OK);
  EXPECT_EQ(got, first);
  got.Release();
  ASSERT_EQ(list->GetNext(&got), S_OK);
  EXPECT_EQ(got, second);
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_FALSE);
  got.Release();
  ASSERT_EQ(list->GetNext(&got), S_OK);
  EXPECT_FALSE(got);
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_TRUE);
  EXPECT_EQ(list->GetNext(&got), E_FAIL);
  EXPECT_EQ(list->Append(nullptr), E_POINTER);
  EXPECT_EQ(lastErrorText(), u"An invalid pointer has been provided");
}

TEST(ThermLists, EnumerateAndRefuseDuplicates) {
  enumeratesTwo<IThermChoiceList, IThermChoice, CCoThermChoiceList, CCoThermChoice>();
  enumeratesTwo<IThermSettingList, IThermSetting, CCoThermSettingList, CCoThermSetting>();
  enumeratesTwo<IThermGroupList, IThermGroup, CCoThermGroupList, CCoThermGroup>();
}

TEST(ThermLists, ADuplicateChoiceStillMarksTheListButADuplicateGroupDoesNot) {
  CComPtr<IThermChoice> choice = makeChoice(CComVariant(LONG{1}));
  CComPtr<IThermChoiceList> choices;
  CCoThermChoiceList::CreateInstance(&choices.p);
  choices->Append(choice);
  auto* ownChoices = static_cast<CCoThermChoiceList*>(choices.p);
  ownChoices->m_bRequiresSave = FALSE;
  EXPECT_EQ(choices->Append(choice), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"A duplicate choice is already in the list.");
  EXPECT_TRUE(ownChoices->m_bRequiresSave);

  CComPtr<IThermGroup> group;
  CCoThermGroup::CreateInstance(&group.p);
  CComPtr<IThermGroupList> groups;
  CCoThermGroupList::CreateInstance(&groups.p);
  groups->Append(group);
  auto* ownGroups = static_cast<CCoThermGroupList*>(groups.p);
  ownGroups->m_bRequiresSave = FALSE;
  EXPECT_EQ(groups->Append(group), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"A duplicate group is already in the list.");
  EXPECT_FALSE(ownGroups->m_bRequiresSave);
  LONG count = 0;
  groups->get_Count(&count);
  EXPECT_EQ(count, 1);
}

TEST(ThermGroup, WithoutListsAnswersFalseAndRefusesTheListGetters) {
  CComPtr<IThermGroup> group;
  ASSERT_EQ(CCoThermGroup::CreateInstance(&group.p), S_OK);
  VARIANT_BOOL flag = VARIANT_TRUE;
  group->get_HasChildren(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);
  group->get_HasSettings(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);
  flag = VARIANT_TRUE;
  group->get_Modified(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);
  CComPtr<IThermGroupList> children;
  EXPECT_EQ(group->get_ChildList(&children), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"No list is present.");
  CComPtr<IThermSettingList> settings;
  EXPECT_EQ(group->get_SettingList(&settings), E_FAIL);
  EXPECT_EQ(group->RestoreTavixDefaults(), S_OK);
  EXPECT_EQ(nameOf(group.p), u"");
}

TEST(ThermGroup, AGroupAppendedBelowItselfEndsItsWalksWithEFail) {
  CComPtr<IThermGroup> group;
  CCoThermGroup::CreateInstance(&group.p);
  CComPtr<IThermGroupList> children;
  CCoThermGroupList::CreateInstance(&children.p);
  impl(group.p)->SetChildList(children);
  ASSERT_EQ(children->Append(group), S_OK);
  VARIANT_BOOL modified = VARIANT_FALSE;
  EXPECT_EQ(group->get_Modified(&modified), E_FAIL);
  EXPECT_EQ(group->RestoreTavixDefaults(), E_FAIL);
  // Break the cycle so that the objects are freed.
  static_cast<CCoThermGroupList*>(children.p)->RemoveAll();
}

TEST(ThermComponent, RefusalsCarryTheirTexts) {
  CComPtr<ITherm> therm = newTherm();
  EXPECT_EQ(therm->get_DataTree(nullptr), E_POINTER);
  EXPECT_EQ(lastErrorText(), u"An invalid pointer was provided to the method.");
  static_cast<CCoTherm*>(therm.p)->m_spRoot.Release();
  CComPtr<IThermGroup> root;
  EXPECT_EQ(therm->get_DataTree(&root), E_FAIL);
  EXPECT_EQ(lastErrorText(), u"There was an error creating the thermal configuration tree.");
  EXPECT_EQ(therm->RestoreTavixDefaults(), E_FAIL);
}

TEST(ThermComponent, AnswersOnlyItsInterfaces) {
  CComPtr<ITherm> therm = newTherm();
  CComQIPtr<IUnitTest> test(therm);
  CComQIPtr<IPersistStreamInit> persist(therm);
  CComQIPtr<IPersistStream> stream(therm);
  CComQIPtr<IDispatch> dispatch(therm);
  EXPECT_TRUE(test);
  EXPECT_TRUE(persist);
  EXPECT_TRUE(dispatch);
  EXPECT_FALSE(stream);
  CComQIPtr<ISupportErrorInfo> support(therm);
  ASSERT_TRUE(support);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITherm), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IThermGroup), S_FALSE);
}

}  // namespace
