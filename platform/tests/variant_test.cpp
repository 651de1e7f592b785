// VARIANT lifetime, copying, coercion and comparison, and CComVariant with its
// persisted form.

#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ComVariant.h"
#include "platform/SafeArray.h"
#include "platform/VarCompare.h"
#include "platform/tests/CountingObject.h"
#include "platform/tests/TestStream.h"

namespace {
constexpr LCID kGerman = 0x0407;

std::u16string textOf(const VARIANT& v) { return {v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal)}; }

CComVariant ofType(VARTYPE vt, std::int64_t bits) {
  CComVariant v;
  v.vt = vt;
  v.llVal = bits;
  return v;
}
CComVariant boolean(bool b) { return CComVariant(b); }
CComVariant date(double d) { return CComVariant(d, VT_DATE); }
CComVariant currency(std::int64_t scaled) {
  CY cy;
  cy.int64 = scaled;
  return CComVariant(cy);
}

struct Coercion {
  const char* name;
  CComVariant from;
  VARTYPE to;
  HRESULT hr;
  CComVariant expected;
  USHORT flags = 0;
  LCID lcid = LOCALE_USER_DEFAULT;
};

class VariantCoercion : public ::testing::TestWithParam<Coercion> {};

TEST_P(VariantCoercion, GivesTheAutomationResult) {
  const Coercion& c = GetParam();
  CComVariant result;
  const HRESULT hr = VariantChangeTypeEx(&result, &c.from, c.lcid, c.flags, c.to);
  ASSERT_EQ(hr, c.hr);
  if (FAILED(hr)) {
    EXPECT_EQ(result.vt, VT_EMPTY);
    return;
  }
  ASSERT_EQ(result.vt, c.expected.vt);
  if (result.vt == VT_BSTR)
    EXPECT_EQ(textOf(result), textOf(c.expected));
  else
    EXPECT_TRUE(result == c.expected) << "value differs";
}

const Coercion kIntegerCoercions[] = {
    {"I4ToUI1Fits", CComVariant(255), VT_UI1, S_OK, CComVariant(BYTE{255})},
    {"I4ToUI1TooLarge", CComVariant(300), VT_UI1, DISP_E_OVERFLOW, {}},
    {"NegativeToUI1", CComVariant(-1), VT_UI1, DISP_E_OVERFLOW, {}},
    {"NegativeToUI4", CComVariant(-1), VT_UI4, DISP_E_OVERFLOW, {}},
    {"I4ToI1Lowest", CComVariant(-128), VT_I1, S_OK, CComVariant(static_cast<char>(-128))},
    {"I2ToI1TooSmall", CComVariant(short{-32768}), VT_I1, DISP_E_OVERFLOW, {}},
    {"I4ToI2TooLarge", CComVariant(32768), VT_I2, DISP_E_OVERFLOW, {}},
    {"UI2ToI2TooLarge", CComVariant(static_cast<unsigned short>(40000)), VT_I2, DISP_E_OVERFLOW, {}},
    {"UI4MaxToI4", CComVariant(0xFFFFFFFFu), VT_I4, DISP_E_OVERFLOW, {}},
    {"UI4MaxToI8", CComVariant(0xFFFFFFFFu), VT_I8, S_OK, CComVariant(std::int64_t{0xFFFFFFFF})},
    {"I8MaxToI4", CComVariant(std::numeric_limits<std::int64_t>::max()), VT_I4, DISP_E_OVERFLOW, {}},
    {"UI8MaxToI8", CComVariant(std::numeric_limits<std::uint64_t>::max()), VT_I8, DISP_E_OVERFLOW, {}},
    {"I4ToINT", CComVariant(7), VT_INT, S_OK, CComVariant(7, VT_INT)},
    {"I4ToUINT", CComVariant(7), VT_UINT, S_OK, CComVariant(7u, VT_UINT)},
    {"I4ToR8", CComVariant(-7), VT_R8, S_OK, CComVariant(-7.0)},
    {"I4ToCurrency", CComVariant(5), VT_CY, S_OK, currency(50000)},
    {"CurrencyToI4RoundsHalfToEven", currency(25000), VT_I4, S_OK, CComVariant(2)},
};
INSTANTIATE_TEST_SUITE_P(Integers, VariantCoercion, ::testing::ValuesIn(kIntegerCoercions),
                         [](const auto& info) { return info.param.name; });

const Coercion kRealCoercions[] = {
    {"HalfRoundsToEvenDown", CComVariant(2.5), VT_I4, S_OK, CComVariant(2)},
    {"HalfRoundsToEvenUp", CComVariant(3.5), VT_I4, S_OK, CComVariant(4)},
    {"NegativeHalf", CComVariant(-2.5), VT_I4, S_OK, CComVariant(-2)},
    {"R4RoundsToNearest", CComVariant(29.6f), VT_I4, S_OK, CComVariant(30)},
    {"R8TooLargeForI4", CComVariant(1e10), VT_I4, DISP_E_OVERFLOW, {}},
    {"R8JustBelowI4Limit", CComVariant(2147483647.4), VT_I4, S_OK, CComVariant(2147483647)},
    {"R8RoundsOverI4Limit", CComVariant(2147483647.6), VT_I4, DISP_E_OVERFLOW, {}},
    {"NaNToI4", CComVariant(std::nan("")), VT_I4, DISP_E_OVERFLOW, {}},
    {"NegativeFractionToUI1", CComVariant(-0.4), VT_UI1, S_OK, CComVariant(BYTE{0})},
    {"R8TooLargeForR4", CComVariant(1e300), VT_R4, DISP_E_OVERFLOW, {}},
    {"R8ToR4", CComVariant(2.5), VT_R4, S_OK, CComVariant(2.5f)},
    {"R8ToCurrencyRoundsHalfToEven", CComVariant(1.23445), VT_CY, S_OK, currency(12344)},
    {"R8ToDate", CComVariant(45000.5), VT_DATE, S_OK, date(45000.5)},
    {"R8OutsideDates", CComVariant(1e7), VT_DATE, DISP_E_OVERFLOW, {}},
};
INSTANTIATE_TEST_SUITE_P(Reals, VariantCoercion, ::testing::ValuesIn(kRealCoercions),
                         [](const auto& info) { return info.param.name; });

const Coercion kBooleanCoercions[] = {
    {"TrueToI4", boolean(true), VT_I4, S_OK, CComVariant(-1)},
    {"TrueToR8", boolean(true), VT_R8, S_OK, CComVariant(-1.0)},
    {"FalseToI2", boolean(false), VT_I2, S_OK, CComVariant(short{0})},
    {"TrueToUI1SetsAllBits", boolean(true), VT_UI1, S_OK, CComVariant(BYTE{255})},
    {"TrueToUI4SetsAllBits", boolean(true), VT_UI4, S_OK, CComVariant(0xFFFFFFFFu)},
    {"NonZeroToBool", CComVariant(5), VT_BOOL, S_OK, boolean(true)},
    {"ZeroToBool", CComVariant(0), VT_BOOL, S_OK, boolean(false)},
    {"FractionToBool", CComVariant(0.1), VT_BOOL, S_OK, boolean(true)},
    {"TrueToText", boolean(true), VT_BSTR, S_OK, CComVariant(u"-1")},
    {"FalseToText", boolean(false), VT_BSTR, S_OK, CComVariant(u"0")},
    {"TrueToAlphaText", boolean(true), VT_BSTR, S_OK, CComVariant(u"True"), VARIANT_ALPHABOOL},
    {"FalseToAlphaText", boolean(false), VT_BSTR, S_OK, CComVariant(u"False"), VARIANT_ALPHABOOL},
    {"TextTrue", CComVariant(u"True"), VT_BOOL, S_OK, boolean(true)},
    {"TextFalseAnyCase", CComVariant(u"fALSE"), VT_BOOL, S_OK, boolean(false)},
    {"TextHashTrue", CComVariant(u"#TRUE#"), VT_BOOL, S_OK, boolean(true)},
    {"TextMinusOne", CComVariant(u"-1"), VT_BOOL, S_OK, boolean(true)},
    {"TextZero", CComVariant(u"0"), VT_BOOL, S_OK, boolean(false)},
    {"TextYes", CComVariant(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
    {"EmptyTextToBool", CComVariant(u""), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
};
INSTANTIATE_TEST_SUITE_P(Booleans, VariantCoercion, ::testing::ValuesIn(kBooleanCoercions),
                         [](const auto& info) { return info.param.name; });

const Coercion kTextCoercions[] = {
    {"TextToI4", CComVariant(u"30"), VT_I4, S_OK, CComVariant(30)},
    {"TextWithBlanksAndSign", CComVariant(u" -125 "), VT_I4, S_OK, CComVariant(-125)},
    {"TextWithPlus", CComVariant(u"+7"), VT_I2, S_OK, CComVariant(short{7})},
    {"TextFractionRounds", CComVariant(u"29.6"), VT_I4, S_OK, CComVariant(30)},
    {"TextExponent", CComVariant(u"1e3"), VT_I4, S_OK, CComVariant(1000)},
    {"TextNotANumber", CComVariant(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {"TextWithTrailingLetters", CComVariant(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {"EmptyTextToI4", CComVariant(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {"NullBstrToI4", CComVariant(static_cast<LPCOLESTR>(nullptr)), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {"TextTooLargeForUI1", CComVariant(u"300"), VT_UI1, DISP_E_OVERFLOW, {}},
    {"TextBeyondI8", CComVariant(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, {}},
    {"TextFitsUI8", CComVariant(u"18446744073709551615"), VT_UI8, S_OK,
     CComVariant(std::numeric_limits<std::uint64_t>::max())},
    {"TextBeyondDouble", CComVariant(u"1e400"), VT_R8, DISP_E_OVERFLOW, {}},
    {"TextToR4", CComVariant(u"13.33"), VT_R4, S_OK, CComVariant(13.33f)},
    {"TextWithCommaInEnglish", CComVariant(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
    {"TextWithCommaInGerman", CComVariant(u"2,5"), VT_R4, S_OK, CComVariant(2.5f), 0, kGerman},
    {"TextWithPointInGerman", CComVariant(u"2.5"), VT_R4, DISP_E_TYPEMISMATCH, {}, 0, kGerman},
    {"TextToCurrency", CComVariant(u"1.2345"), VT_CY, S_OK, currency(12345)},
    {"I4ToText", CComVariant(-125), VT_BSTR, S_OK, CComVariant(u"-125")},
    {"UI8ToText", CComVariant(std::numeric_limits<std::uint64_t>::max()), VT_BSTR, S_OK,
     CComVariant(u"18446744073709551615")},
    {"R4ToShortestText", CComVariant(13.33f), VT_BSTR, S_OK, CComVariant(u"13.33")},
    {"R4HalfToText", CComVariant(2.5f), VT_BSTR, S_OK, CComVariant(u"2.5")},
    {"R4WholeToText", CComVariant(5.0f), VT_BSTR, S_OK, CComVariant(u"5")},
    {"R4LargeToText", CComVariant(1e10f), VT_BSTR, S_OK, CComVariant(u"1E+10")},
    {"R8ThirdToText", CComVariant(1.0 / 3), VT_BSTR, S_OK, CComVariant(u"0.333333333333333")},
    {"R4ToGermanText", CComVariant(13.33f), VT_BSTR, S_OK, CComVariant(u"13,33"), 0, kGerman},
    {"CurrencyToText", currency(12345), VT_BSTR, S_OK, CComVariant(u"1.2345")},
    {"CurrencyTrimsZeros", currency(-25000), VT_BSTR, S_OK, CComVariant(u"-2.5")},
};
INSTANTIATE_TEST_SUITE_P(Texts, VariantCoercion, ::testing::ValuesIn(kTextCoercions),
                         [](const auto& info) { return info.param.name; });

const Coercion kDateCoercions[] = {
    {"DateToText", date(36526), VT_BSTR, S_OK, CComVariant(u"1/1/2000")},
    {"DateTimeToText", date(36526.75), VT_BSTR, S_OK, CComVariant(u"1/1/2000 6:00:00 PM")},
    {"MidnightOfDayZero", date(0), VT_BSTR, S_OK, CComVariant(u"12:00:00 AM")},
    {"BeforeDayZero", date(-1.25), VT_BSTR, S_OK, CComVariant(u"12/29/1899 6:00:00 AM")},
    {"IsoTextToDate", CComVariant(u"2000-01-01"), VT_DATE, S_OK, date(36526)},
    {"UsTextToDate", CComVariant(u"1/1/2000 6:00 PM"), VT_DATE, S_OK, date(36526.75)},
    {"TimeOnlyToDate", CComVariant(u"12:00:00"), VT_DATE, S_OK, date(0.5)},
    {"LeapDay", CComVariant(u"2/29/2024"), VT_DATE, S_OK, date(45351)},
    {"NoSuchMonth", CComVariant(u"13/1/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
    {"NoSuchDay", CComVariant(u"2/30/2023"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
    {"NotADate", CComVariant(u"soon"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
    {"DateToR8", date(36526.75), VT_R8, S_OK, CComVariant(36526.75)},
};
INSTANTIATE_TEST_SUITE_P(Dates, VariantCoercion, ::testing::ValuesIn(kDateCoercions),
                         [](const auto& info) { return info.param.name; });

const Coercion kSpecialCoercions[] = {
    {"EmptyToI4", CComVariant(), VT_I4, S_OK, CComVariant(0)},
    {"EmptyToR4", CComVariant(), VT_R4, S_OK, CComVariant(0.0f)},
    {"EmptyToText", CComVariant(), VT_BSTR, S_OK, CComVariant(u"")},
    {"EmptyToBool", CComVariant(), VT_BOOL, S_OK, boolean(false)},
    {"EmptyToDate", CComVariant(), VT_DATE, S_OK, date(0)},
    {"EmptyToNull", CComVariant(), VT_NULL, S_OK, ofType(VT_NULL, 0)},
    {"AnythingToEmpty", CComVariant(u"x"), VT_EMPTY, S_OK, CComVariant()},
    {"NullToI4", ofType(VT_NULL, 0), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {"NullToText", ofType(VT_NULL, 0), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
    {"TextToNull", CComVariant(u"x"), VT_NULL, DISP_E_TYPEMISMATCH, {}},
    {"ErrorToI4", CComVariant(5, VT_ERROR), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {"I4ToError", CComVariant(5), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
    {"I4ToUnknown", CComVariant(5), VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
    {"I4ToDecimal", CComVariant(5), VT_DECIMAL, DISP_E_TYPEMISMATCH, {}},
    {"ToVariantType", CComVariant(5), VT_VARIANT, DISP_E_BADVARTYPE, {}},
    {"ToTypeFifteen", CComVariant(5), 15, DISP_E_BADVARTYPE, {}},
    {"ToByReference", CComVariant(5), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, {}},
    {"NullUnknownToDispatch", CComVariant(static_cast<IUnknown*>(nullptr)), VT_DISPATCH, S_OK,
     CComVariant(static_cast<IDispatch*>(nullptr))},
    {"SameTypeCopies", CComVariant(u"same"), VT_BSTR, S_OK, CComVariant(u"same")},
};
INSTANTIATE_TEST_SUITE_P(Special, VariantCoercion, ::testing::ValuesIn(kSpecialCoercions),
                         [](const auto& info) { return info.param.name; });

TEST(VariantChange, UnknownSourceTypeIsRefused) {
  VARIANT bad;
  bad.vt = 0x7F;
  CComVariant result;
  EXPECT_EQ(VariantChangeType(&result, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&result, nullptr, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChange, UserLocaleDecidesTheDecimalSeparator) {
  const LCID previous = SetUserDefaultLCID(kGerman);
  const CComVariant number(2.5f);
  CComVariant text;
  EXPECT_EQ(VariantChangeType(&text, &number, 0, VT_BSTR), S_OK);
  EXPECT_EQ(textOf(text), u"2,5");
  SetUserDefaultLCID(previous);
  CComVariant english;
  EXPECT_EQ(VariantChangeType(&english, &number, 0, VT_BSTR), S_OK);
  EXPECT_EQ(textOf(english), u"2.5");
}

TEST(VariantChange, InPlaceReplacesTheValue) {
  CComVariant v(u"42");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 42);
}

TEST(VariantChange, FailureLeavesTheDestinationAlone) {
  CComVariant dest(u"keep");
  CComVariant source(300);
  EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_UI1), DISP_E_OVERFLOW);
  EXPECT_EQ(textOf(dest), u"keep");
  CComVariant inPlace(u"not a number");
  EXPECT_EQ(VariantChangeType(&inPlace, &inPlace, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(textOf(inPlace), u"not a number");
}

TEST(VariantChange, ByReferenceValuesAreRead) {
  LONG number = 7;
  VARIANT ref;
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &number;
  CComVariant text;
  ASSERT_EQ(VariantChangeType(&text, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(textOf(text), u"7");

  ASSERT_EQ(VariantChangeType(&ref, &ref, 0, VT_I4), S_OK);  // in place: becomes the plain value
  EXPECT_EQ(ref.vt, VT_I4);
  EXPECT_EQ(ref.lVal, 7);

  CComVariant inner(u"12");
  VARIANT refToVariant;
  refToVariant.vt = VT_BYREF | VT_VARIANT;
  refToVariant.pvarVal = &inner;
  CComVariant number2;
  ASSERT_EQ(VariantChangeType(&number2, &refToVariant, 0, VT_I2), S_OK);
  EXPECT_EQ(number2.iVal, 12);

  VARIANT nullRef;
  nullRef.vt = VT_BYREF | VT_I4;
  nullRef.plVal = nullptr;
  EXPECT_EQ(VariantChangeType(&number2, &nullRef, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChange, UnknownAndDispatchConvertThroughQueryInterface) {
  CountingObject object;
  {
    CComVariant unknown(object.unknown());
    EXPECT_EQ(object.references, 1u);
    CComVariant dispatch;
    ASSERT_EQ(VariantChangeType(&dispatch, &unknown, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(dispatch.vt, VT_DISPATCH);
    EXPECT_EQ(dispatch.pdispVal, static_cast<IDispatch*>(&object));
    EXPECT_EQ(object.references, 2u);
    CComVariant back;
    ASSERT_EQ(VariantChangeType(&back, &dispatch, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(object.references, 3u);
  }
  EXPECT_EQ(object.references, 0u);

  CountingObject plain(false);
  CComVariant unknown(plain.unknown());
  CComVariant dispatch;
  EXPECT_EQ(VariantChangeType(&dispatch, &unknown, 0, VT_DISPATCH), E_NOINTERFACE);
  EXPECT_EQ(plain.references, 1u);
}

TEST(VariantChange, DispatchConvertsThroughItsValueProperty) {
  CountingObject object;
  object.value.vt = VT_BSTR;
  object.value.bstrVal = SysAllocString(u"9");
  CComVariant dispatch(static_cast<IDispatch*>(&object));
  CComVariant number;
  ASSERT_EQ(VariantChangeType(&number, &dispatch, 0, VT_I4), S_OK);
  EXPECT_EQ(number.lVal, 9);
  EXPECT_EQ(VariantChangeType(&number, &dispatch, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  CountingObject silent;
  CComVariant noValue(static_cast<IDispatch*>(&silent));
  EXPECT_EQ(VariantChangeType(&number, &noValue, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

// ---- lifetime and copies

TEST(VariantLifetime, ClearReleasesInterfacesButNotReferences) {
  CountingObject object;
  VARIANT unknown;
  unknown.vt = VT_UNKNOWN;
  unknown.punkVal = object.unknown();
  object.AddRef();
  VARIANT dispatch;
  dispatch.vt = VT_DISPATCH;
  dispatch.pdispVal = &object;
  object.AddRef();
  IUnknown* held = object.unknown();
  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_UNKNOWN;
  byRef.ppunkVal = &held;
  EXPECT_EQ(object.references, 2u);
  EXPECT_EQ(VariantClear(&unknown), S_OK);
  EXPECT_EQ(VariantClear(&dispatch), S_OK);
  EXPECT_EQ(VariantClear(&byRef), S_OK);
  EXPECT_EQ(object.references, 0u);
  EXPECT_EQ(unknown.vt, VT_EMPTY);
  EXPECT_EQ(byRef.vt, VT_EMPTY);
}

TEST(VariantLifetime, ClearFreesStringsAndArrays) {
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"freed");  // the leak checker sees it go
  EXPECT_EQ(VariantClear(&text), S_OK);
  VARIANT array;
  array.vt = VT_ARRAY | VT_BSTR;
  array.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  EXPECT_EQ(VariantClear(&array), S_OK);
  EXPECT_EQ(array.vt, VT_EMPTY);
}

TEST(VariantLifetime, ClearRefusesALockedArrayAndBadTypes) {
  VARIANT array;
  array.vt = VT_ARRAY | VT_I4;
  array.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_EQ(SafeArrayLock(array.parray), S_OK);
  EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(array.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayUnlock(array.parray), S_OK);
  EXPECT_EQ(VariantClear(&array), S_OK);
  VARIANT bad;
  bad.vt = 0x7F;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(VariantCopying, CopyDuplicatesWhatTheSourceOwns) {
  CountingObject object;
  CComVariant text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocStringLen(u"a\0b", 3);
  CComVariant copy;
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);

  CComVariant unknown(object.unknown());
  ASSERT_EQ(VariantCopy(&copy, &unknown), S_OK);  // replaces (and frees) the copied text
  EXPECT_EQ(object.references, 2u);
  ASSERT_EQ(VariantCopy(&copy, &copy), S_OK);
  EXPECT_EQ(object.references, 2u);
  copy.Clear();
  EXPECT_EQ(object.references, 1u);
}

TEST(VariantCopying, CopyOfAReferenceStaysAReference) {
  LONG number = 3;
  VARIANT ref;
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &number;
  CComVariant copy;
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  EXPECT_EQ(copy.plVal, &number);
  CComVariant value;
  ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 3);
}

TEST(VariantCopying, CopyIndDuplicatesTheReferencedString) {
  BSTR text = SysAllocString(u"pointed at");
  VARIANT ref;
  ref.vt = VT_BYREF | VT_BSTR;
  ref.pbstrVal = &text;
  CComVariant value;
  ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_NE(value.bstrVal, text);
  EXPECT_EQ(textOf(value), u"pointed at");
  SysFreeString(text);
}

TEST(VariantCopying, ArraysAreCopiedWhole) {
  CComVariant source;
  source.vt = VT_ARRAY | VT_BSTR;
  source.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG index = 0;
  CComBSTR text(u"item");
  ASSERT_EQ(SafeArrayPutElement(source.parray, &index, text.m_str), S_OK);
  CComVariant copy(source);
  ASSERT_NE(copy.parray, source.parray);
  BSTR item = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &item), S_OK);
  EXPECT_EQ(std::u16string(item), u"item");
  SysFreeString(item);
}

TEST(VariantCopying, BadArgumentsAreRefused) {
  CComVariant v;
  VARIANT bad;
  bad.vt = 0x7F;
  EXPECT_EQ(VariantCopy(&v, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantCopy(nullptr, &v), E_INVALIDARG);
  EXPECT_EQ(VariantCopyInd(&v, nullptr), E_INVALIDARG);
}

// ---- comparison

struct Comparison {
  const char* name;
  CComVariant left;
  CComVariant right;
  HRESULT expected;
  ULONG flags = 0;
};

class VariantComparison : public ::testing::TestWithParam<Comparison> {};

TEST_P(VariantComparison, OrdersAsAutomationDoes) {
  Comparison c = GetParam();
  EXPECT_EQ(VarCmp(&c.left, &c.right, LOCALE_USER_DEFAULT, c.flags), c.expected);
}

const Comparison kComparisons[] = {
    {"IntegerEqualsReal", CComVariant(1), CComVariant(1.0), VARCMP_EQ},
    {"R4AgainstR8Exactly", CComVariant(13.33f), CComVariant(13.33), VARCMP_LT},
    {"NegativeBelowUnsigned", CComVariant(-1), CComVariant(0u), VARCMP_LT},
    {"LargeUnsignedAboveSigned", CComVariant(std::numeric_limits<std::uint64_t>::max()),
     CComVariant(std::numeric_limits<std::int64_t>::max()), VARCMP_GT},
    {"BoolIsMinusOne", boolean(true), CComVariant(-1), VARCMP_EQ},
    {"EmptyIsZero", CComVariant(), CComVariant(0), VARCMP_EQ},
    {"EmptyIsEmptyText", CComVariant(), CComVariant(u""), VARCMP_EQ},
    {"TextCaseSensitive", CComVariant(u"abc"), CComVariant(u"ABC"), VARCMP_LT},
    {"TextIgnoringCase", CComVariant(u"abc"), CComVariant(u"ABC"), VARCMP_EQ, NORM_IGNORECASE},
    {"TextAlphabetical", CComVariant(u"apple"), CComVariant(u"Banana"), VARCMP_LT},
    {"NumberBeforeText", CComVariant(5), CComVariant(u"1"), VARCMP_LT},
    {"TextAfterNumber", CComVariant(u"1"), CComVariant(5), VARCMP_GT},
    {"NullOnTheLeft", ofType(VT_NULL, 0), CComVariant(1), VARCMP_NULL},
    {"NullOnTheRight", CComVariant(1), ofType(VT_NULL, 0), VARCMP_NULL},
    {"Interfaces", CComVariant(static_cast<IUnknown*>(nullptr)), CComVariant(1), DISP_E_TYPEMISMATCH},
};
INSTANTIATE_TEST_SUITE_P(Pairs, VariantComparison, ::testing::ValuesIn(kComparisons),
                         [](const auto& info) { return info.param.name; });

struct TextOrder {
  const char* name;
  std::u16string left;
  std::u16string right;
  ULONG flags;
  HRESULT expected;
};

class BstrComparison : public ::testing::TestWithParam<TextOrder> {};

TEST_P(BstrComparison, OrdersText) {
  const TextOrder& c = GetParam();
  CComBSTR left(std::u16string_view(c.left)), right(std::u16string_view(c.right));
  EXPECT_EQ(VarBstrCmp(left, right, LOCALE_USER_DEFAULT, c.flags), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BstrComparison,
    ::testing::Values(TextOrder{"Equal", u"Logo", u"Logo", 0, VARCMP_EQ},
                      TextOrder{"LettersBeforeCase", u"apple", u"Banana", 0, VARCMP_LT},
                      TextOrder{"LowerBeforeUpper", u"logo", u"Logo", 0, VARCMP_LT},
                      TextOrder{"IgnoreCase", u"logo", u"LOGO", NORM_IGNORECASE, VARCMP_EQ},
                      TextOrder{"PrefixFirst", u"Lang", u"Language", 0, VARCMP_LT},
                      TextOrder{"EmbeddedNulCounts", std::u16string(u"a\0", 2), u"a", 0, VARCMP_GT},
                      TextOrder{"Latin1Letters", u"\u00e9t\u00e9", u"\u00c9T\u00c9", NORM_IGNORECASE,
                                VARCMP_EQ}),
    [](const auto& info) { return info.param.name; });

TEST(BstrComparison, NullEqualsEmpty) {
  CComBSTR empty(u"");
  EXPECT_EQ(VarBstrCmp(nullptr, empty, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  EXPECT_EQ(VarBstrCmp(nullptr, nullptr, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
}

// ---- CComVariant

struct Construction {
  const char* name;
  CComVariant value;
  VARTYPE vt;
  std::int64_t bits;  // the low union bytes, sign-extended where the type is signed
};

class ComVariantConstruction : public ::testing::TestWithParam<Construction> {};

TEST_P(ComVariantConstruction, PicksTheType) {
  const Construction& c = GetParam();
  EXPECT_EQ(c.value.vt, c.vt);
  switch (c.vt) {
    case VT_BOOL:
      EXPECT_EQ(c.value.boolVal, c.bits);
      break;
    case VT_I1:
      EXPECT_EQ(static_cast<signed char>(c.value.cVal), c.bits);
      break;
    case VT_UI1:
      EXPECT_EQ(c.value.bVal, c.bits);
      break;
    case VT_I2:
      EXPECT_EQ(c.value.iVal, c.bits);
      break;
    case VT_UI2:
      EXPECT_EQ(c.value.uiVal, c.bits);
      break;
    case VT_I8:
    case VT_UI8:
      EXPECT_EQ(c.value.llVal, c.bits);
      break;
    default:
      EXPECT_EQ(c.value.lVal, c.bits);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, ComVariantConstruction,
    ::testing::Values(Construction{"BoolTrue", CComVariant(true), VT_BOOL, -1},
                      Construction{"BoolFalse", CComVariant(false), VT_BOOL, 0},
                      Construction{"Char", CComVariant('A'), VT_I1, 65},
                      Construction{"Byte", CComVariant(BYTE{200}), VT_UI1, 200},
                      Construction{"Short", CComVariant(short{-5}), VT_I2, -5},
                      Construction{"UnsignedShort", CComVariant(static_cast<unsigned short>(60000)), VT_UI2,
                                   60000},
                      Construction{"Int", CComVariant(-7), VT_I4, -7},
                      Construction{"IntAsInt", CComVariant(-7, VT_INT), VT_INT, -7},
                      Construction{"IntAsError", CComVariant(E_FAIL, VT_ERROR), VT_ERROR, E_FAIL},
                      Construction{"Unsigned", CComVariant(7u), VT_UI4, 7},
                      Construction{"UnsignedAsUint", CComVariant(7u, VT_UINT), VT_UINT, 7},
                      Construction{"Int64", CComVariant(std::int64_t{-9}), VT_I8, -9},
                      Construction{"LongLong", CComVariant(-9LL), VT_I8, -9},
                      Construction{"UInt64", CComVariant(std::uint64_t{9}), VT_UI8, 9}),
    [](const auto& info) { return info.param.name; });

TEST(ComVariant, TextAndFloatingConstructors) {
  EXPECT_EQ(CComVariant(u"text").vt, VT_BSTR);
  EXPECT_EQ(textOf(CComVariant(CComBSTR(u"from bstr"))), u"from bstr");
  CComVariant nullText(static_cast<LPCOLESTR>(nullptr));
  EXPECT_EQ(nullText.vt, VT_BSTR);
  EXPECT_EQ(nullText.bstrVal, nullptr);
  EXPECT_EQ(CComVariant(1.5f).vt, VT_R4);
  EXPECT_EQ(CComVariant(1.5).vt, VT_R8);
  EXPECT_EQ(CComVariant(1.5, VT_DATE).vt, VT_DATE);
  EXPECT_EQ(currency(1).vt, VT_CY);
}

TEST(ComVariant, InterfacesAreHeldWithAReference) {
  CountingObject object;
  {
    CComVariant dispatch(static_cast<IDispatch*>(&object));
    EXPECT_EQ(dispatch.vt, VT_DISPATCH);
    CComVariant unknown(object.unknown());
    EXPECT_EQ(unknown.vt, VT_UNKNOWN);
    CComVariant copy(unknown);
    EXPECT_EQ(object.references, 3u);
    CComVariant moved(std::move(copy));
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(object.references, 3u);
    moved = 5;
    EXPECT_EQ(object.references, 2u);
  }
  EXPECT_EQ(object.references, 0u);
}

TEST(ComVariant, ArrayConstructorCopiesTheArray) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 3);
  CComVariant v(array);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  EXPECT_NE(v.parray, array);
  SafeArrayDestroy(array);
}

TEST(ComVariant, AttachAndDetachMoveTheValue) {
  VARIANT raw;
  raw.vt = VT_BSTR;
  raw.bstrVal = SysAllocString(u"owned");
  CComVariant holder(3);
  ASSERT_EQ(holder.Attach(&raw), S_OK);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_EQ(textOf(holder), u"owned");
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(holder.Detach(&out), S_OK);
  EXPECT_EQ(holder.vt, VT_EMPTY);
  EXPECT_EQ(textOf(out), u"owned");
  VariantClear(&out);
  EXPECT_EQ(holder.Attach(nullptr), E_INVALIDARG);
  EXPECT_EQ(holder.Detach(nullptr), E_POINTER);
}

TEST(ComVariant, ChangeTypeInPlaceOrFromAnother) {
  CComVariant v(u"12");
  ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
  EXPECT_EQ(v.lVal, 12);
  CComVariant source(2.5f);
  ASSERT_EQ(v.ChangeType(VT_BSTR, &source), S_OK);
  EXPECT_EQ(textOf(v), u"2.5");
  const CComVariant negative(-3);
  EXPECT_EQ(v.ChangeType(VT_UI1, &negative), DISP_E_OVERFLOW);
  EXPECT_EQ(textOf(v), u"2.5");
}

TEST(ComVariant, CopyToWantsText) {
  BSTR out = nullptr;
  EXPECT_EQ(CComVariant(1).CopyTo(&out), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(CComVariant(u"t").CopyTo(&out), S_OK);
  EXPECT_EQ(std::u16string(out), u"t");
  SysFreeString(out);
  EXPECT_EQ(CComVariant(u"t").CopyTo(nullptr), E_POINTER);
}

TEST(ComVariant, EqualityNeedsTheSameType) {
  EXPECT_TRUE(CComVariant(1) == CComVariant(1));
  EXPECT_FALSE(CComVariant(1) == CComVariant(1.0f));
  EXPECT_TRUE(CComVariant() == CComVariant());
  EXPECT_TRUE(ofType(VT_NULL, 0) == ofType(VT_NULL, 0));
  EXPECT_TRUE(CComVariant(u"Text") == CComVariant(u"Text"));
  EXPECT_TRUE(CComVariant(u"Text") != CComVariant(u"text"));
  EXPECT_TRUE(CComVariant(13.33f) == CComVariant(13.33f));
  EXPECT_TRUE(CComVariant(1) < CComVariant(2));
  EXPECT_FALSE(CComVariant(1) < CComVariant(2.0));
  EXPECT_TRUE(CComVariant(u"b") > CComVariant(u"a"));
  CountingObject object;
  EXPECT_TRUE(CComVariant(object.unknown()) == CComVariant(object.unknown()));
}

// ---- persisted form

struct StreamForm {
  const char* name;
  CComVariant value;
  std::vector<BYTE> bytes;
};

class ComVariantStreamForm : public ::testing::TestWithParam<StreamForm> {};

TEST_P(ComVariantStreamForm, WritesTheTypeThenTheValueAndReadsItBack) {
  const StreamForm& c = GetParam();
  TestStream stream;
  ASSERT_EQ(c.value.WriteToStream(&stream), S_OK);
  EXPECT_EQ(stream.bytes, c.bytes);
  stream.rewind();
  CComVariant back(u"overwritten");
  ASSERT_EQ(back.ReadFromStream(&stream), S_OK);
  EXPECT_EQ(stream.position, stream.bytes.size());
  ASSERT_EQ(back.vt, c.value.vt);
  EXPECT_TRUE(back == c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ComVariantStreamForm,
    ::testing::Values(
        StreamForm{"I4", CComVariant(5), {0x03, 0, 5, 0, 0, 0}},
        StreamForm{"BoolTrue", CComVariant(true), {0x0B, 0, 0xFF, 0xFF}},
        StreamForm{"UI1", CComVariant(BYTE{0xAB}), {0x11, 0, 0xAB}},
        StreamForm{"I2", CComVariant(short{-2}), {0x02, 0, 0xFE, 0xFF}},
        StreamForm{"R4One", CComVariant(1.0f), {0x04, 0, 0x00, 0x00, 0x80, 0x3F}},
        StreamForm{"R8Half", CComVariant(0.5), {0x05, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
        StreamForm{"Date", date(1.0), {0x07, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        StreamForm{
            "I8", CComVariant(std::int64_t{-1}), {0x14, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        StreamForm{"Error", CComVariant(E_FAIL, VT_ERROR), {0x0A, 0, 0x05, 0x40, 0x00, 0x80}},
        StreamForm{"Text", CComVariant(u"Ab"), {0x08, 0, 6, 0, 0, 0, 'A', 0, 'b', 0, 0, 0}},
        StreamForm{"NullText", CComVariant(static_cast<LPCOLESTR>(nullptr)), {0x08, 0, 0, 0, 0, 0}},
        StreamForm{"Empty", CComVariant(), {0x00, 0, 2, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(ComVariantStream, CurrencyIsItsEightBytes) {
  TestStream stream;
  ASSERT_EQ(currency(12345).WriteToStream(&stream), S_OK);
  EXPECT_EQ(stream.bytes, (std::vector<BYTE>{0x06, 0, 0x39, 0x30, 0, 0, 0, 0, 0, 0}));
}

TEST(ComVariantStream, TextFormTypesAreConvertedBack) {
  // A type stored as text (VT_DECIMAL here is refused by the conversion; VT_I4 as text works).
  TestStream stream({0x03, 0x00, 0x05, 0x00, 0x00, 0x00});
  CComVariant v;
  ASSERT_EQ(v.ReadFromStream(&stream, VT_I4), S_OK);
  EXPECT_EQ(v.lVal, 5);
  TestStream decimal({0x0E, 0x00, 4, 0, 0, 0, '7', 0, 0, 0});
  EXPECT_EQ(v.ReadFromStream(&decimal), DISP_E_TYPEMISMATCH);
}

TEST(ComVariantStream, ExpectedTypeIsEnforced) {
  TestStream stream({0x03, 0x00, 0x05, 0x00, 0x00, 0x00});
  CComVariant v;
  EXPECT_EQ(v.ReadFromStream(&stream, VT_BSTR), E_FAIL);
}

struct BadVariantStream {
  const char* name;
  std::vector<BYTE> bytes;
};

class ComVariantBadStream : public ::testing::TestWithParam<BadVariantStream> {};

TEST_P(ComVariantBadStream, RefusesTruncatedRecords) {
  TestStream stream(GetParam().bytes);
  CComVariant v(7);
  EXPECT_EQ(v.ReadFromStream(&stream), E_FAIL);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(Truncated, ComVariantBadStream,
                         ::testing::Values(BadVariantStream{"NoType", {}},
                                           BadVariantStream{"HalfType", {0x03}},
                                           BadVariantStream{"ShortI4", {0x03, 0, 1, 2}},
                                           BadVariantStream{"ShortR8", {0x05, 0, 1, 2, 3, 4, 5, 6, 7}},
                                           BadVariantStream{"TextEndsEarly", {0x08, 0, 8, 0, 0, 0, 'a', 0}},
                                           BadVariantStream{"NoTextCount", {0x08, 0, 8}}),
                         [](const auto& info) { return info.param.name; });

TEST(ComVariantStream, UnconvertibleValuesWriteNothing) {
  TestStream stream;
  EXPECT_EQ(ofType(VT_NULL, 0).WriteToStream(&stream), DISP_E_TYPEMISMATCH);
  SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 1);
  const CComVariant array(numbers);
  SafeArrayDestroy(numbers);
  EXPECT_EQ(array.WriteToStream(&stream), DISP_E_TYPEMISMATCH);
  EXPECT_TRUE(stream.bytes.empty());
  EXPECT_EQ(CComVariant(1).WriteToStream(nullptr), E_POINTER);
}

TEST(ComVariantStream, StreamFailuresArePassedOn) {
  TestStream full;
  full.writeLimit = 2;
  EXPECT_EQ(CComVariant(5).WriteToStream(&full), STG_E_MEDIUMFULL);
  TestStream broken;
  broken.readFailure = STG_E_READFAULT;
  CComVariant v;
  EXPECT_EQ(v.ReadFromStream(&broken), STG_E_READFAULT);
}

TEST(ComVariantStream, ObjectWithoutPersistenceIsAnError) {
  CountingObject object;
  TestStream stream;
  EXPECT_EQ(CComVariant(object.unknown()).WriteToStream(&stream), E_NOINTERFACE);
}

TEST(ComVariantStream, NoObjectIsTheNullClassAndReadsAsEmpty) {
  TestStream stream;
  ASSERT_EQ(CComVariant(static_cast<IUnknown*>(nullptr)).WriteToStream(&stream), S_OK);
  std::vector<BYTE> expected{0x0D, 0};
  expected.resize(18, 0);
  EXPECT_EQ(stream.bytes, expected);
  stream.rewind();
  CComVariant back(1);
  ASSERT_EQ(back.ReadFromStream(&stream), S_OK);
  EXPECT_EQ(back.vt, VT_EMPTY);
}
}  // namespace
