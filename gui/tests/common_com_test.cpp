/*
 * Checks the helpers that carry text, values and error codes between COM types and Qt ones, and
 * the conversion of a platform file-dialog filter to Qt's form. Each test feeds literal inputs to
 * a helper and compares the result with a literal. The one piece of shared state is the user's
 * default locale, which the VARIANT test changes and then puts back.
 */
#include <gtest/gtest.h>

#include "gui/common/ComHelpers.h"
#include "gui/common/Prompter.h"
#include "platform/Locale.h"

namespace {

using namespace qrn::gui;

TEST(ComHelpers, BstrAndQStringRoundTrip) {
  // The last case passes its length of 3 because a search for the terminator would stop after the
  // a.
  const QString cases[] = {
      QString(),
      QStringLiteral("Serial Number"),
      QString::fromUtf16(u"Tavix\u00ae \U0001F600"),
      QString::fromUtf16(u"a\0b", 3),
  };
  for (const QString& text : cases) {
    const CComBSTR bstr = toBstr(text);
    // A null QString must still give an allocated BSTR.
    ASSERT_NE(bstr.m_str, nullptr);
    // Both sides count UTF-16 units, so the third case has 9: the emoji takes two.
    EXPECT_EQ(bstr.Length(), static_cast<unsigned>(text.size()));
    EXPECT_EQ(toQString(bstr), text);
  }
  EXPECT_TRUE(toQString(static_cast<BSTR>(nullptr)).isEmpty());
}

TEST(ComHelpers, VariantTextUsesTheCLocaleWhateverTheUserLocale) {
  const LCID saved = SetUserDefaultLCID(0x0407);  // German: a decimal comma
  const auto of = [](auto fill) {
    VARIANT value;
    VariantInit(&value);
    fill(value);
    // The text has to be taken before VariantClear, which frees the string of a VT_BSTR value.
    QString text = variantText(value);
    VariantClear(&value);
    return text.toStdString();
  };
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_R8;
              v.dblVal = 1.5;
            }),
            "1.5");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_R4;
              v.fltVal = -0.25f;
            }),
            "-0.25");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_I4;
              v.lVal = -70;
            }),
            "-70");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_UI1;
              v.bVal = 200;
            }),
            "200");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_BOOL;
              v.boolVal = VARIANT_TRUE;
            }),
            "True");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_BSTR;
              v.bstrVal = SysAllocString(u"Quiet Boot");
            }),
            "Quiet Boot");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_BSTR;
              v.bstrVal = nullptr;
            }),
            "");
  EXPECT_EQ(of([](VARIANT& v) { v.vt = VT_EMPTY; }), "");
  EXPECT_EQ(of([](VARIANT& v) {
              v.vt = VT_UNKNOWN;
              v.punkVal = nullptr;
            }),
            "");
  // The checks above are EXPECT, so a mismatch still reaches this line and the German locale does
  // not leak into later tests.
  SetUserDefaultLCID(saved);
}

// Turns a call's outcome into a code to compare; S_OK means that nothing was thrown.
template <typename Call>
HRESULT raisedBy(Call call) {
  try {
    call();
  } catch (const ComError& error) {
    return error.code();
  }
  return S_OK;
}

TEST(ComHelpers, CheckRaisesTheFailedCodeAndPassesSuccess) {
  EXPECT_EQ(raisedBy([] { check(S_OK); }), S_OK);
  // S_FALSE is a success code, so S_OK here is raisedBy's sign of no exception, not the code
  // passed in.
  EXPECT_EQ(raisedBy([] { check(S_FALSE); }), S_OK);
  EXPECT_EQ(raisedBy([] { check(STG_E_ACCESSDENIED); }), STG_E_ACCESSDENIED);
  EXPECT_EQ(raisedBy([] { check(E_FAIL); }), E_FAIL);
  int value = 0;
  EXPECT_EQ(checkPointer(&value), &value);
  EXPECT_EQ(raisedBy([] { checkPointer(static_cast<int*>(nullptr)); }), E_POINTER);
}

TEST(Prompter, PlatformFilterBecomesQtFilterThatFiltersByItsPatterns) {
  const struct {
    const char* platform;
    const char* qt;
  } cases[] = {
      {"Quarnel Workspace Files (*.qrw)|*.qrw|All Files (*.*)|*.*||",
       "Quarnel Workspace Files (*.qrw);;All Files (*.*)"},
      {"Bitmap|*.bmp;*.dib|Jpeg|*.jpg;*.jpeg||", "Bitmap (*.bmp *.dib);;Jpeg (*.jpg *.jpeg)"},
      {"Text (*.txt;*.log)|*.txt;*.log||", "Text (*.txt *.log)"},
      {"Bitmap (*.bmp)|*.[bB][mM][pP]||", "Bitmap (*.bmp) (*.[bB][mM][pP])"},
      {"Jpeg (Progressive)|*.jpg||", "Jpeg (Progressive) (*.jpg)"},
      {"BIOS Files (*.bio)|*.bio|All Files (*.*)|*.*||Ignored|*.x||", "BIOS Files (*.bio);;All Files (*.*)"},
      {"Bitmap|*.bmp|", "Bitmap (*.bmp)"},
      {"Odd|", ""},
      {"", ""},
  };
  // Names and patterns alternate between bars, and a double bar ends the list, so "Ignored" is
  // dropped, as is a name without patterns. A name that already ends with its own patterns does
  // not get them twice; other parentheses, as in "Jpeg (Progressive)", stay and the patterns
  // follow.
  for (const auto& c : cases)
    EXPECT_EQ(qtFilterOf(QString::fromUtf8(c.platform)).toStdString(), c.qt) << c.platform;
}

}  // namespace
