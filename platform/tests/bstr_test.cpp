// Length-prefixed strings and their owning wrapper.

#include "platform/Bstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/tests/TestStream.h"

namespace {
std::uint32_t storedPrefix(BSTR text) {
  std::uint32_t prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
  return prefix;
}

std::u16string textOf(BSTR text) { return {text, SysStringLen(text)}; }

struct LengthCase {
  const char* name;
  std::u16string text;  // may hold NULs
};

class BstrLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(BstrLength, KeepsEveryUnitWithPrefixAndTerminator) {
  const std::u16string& text = GetParam().text;
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), text.size());
  EXPECT_EQ(SysStringByteLen(b), text.size() * 2);
  EXPECT_EQ(storedPrefix(b), text.size() * 2);
  EXPECT_EQ(textOf(b), text);
  EXPECT_EQ(b[text.size()], u'\0');
  SysFreeString(b);
}

INSTANTIATE_TEST_SUITE_P(Texts, BstrLength,
                         ::testing::Values(LengthCase{"empty", u""}, LengthCase{"plain", u"Workspace"},
                                           LengthCase{"embeddedNul", std::u16string(u"a\0b\0", 4)},
                                           LengthCase{"onlyNuls", std::u16string(3, u'\0')},
                                           LengthCase{"nonLatin", u"\u00e9\u4e2d\U0001F600"}),
                         [](const auto& info) { return info.param.name; });

TEST(Bstr, NullCountsAsEmpty) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
}

TEST(Bstr, AllocStringStopsAtTheFirstNul) {
  const char16_t text[] = u"ab\0cd";
  BSTR b = SysAllocString(text);
  EXPECT_EQ(textOf(b), u"ab");
  SysFreeString(b);
}

TEST(Bstr, LengthWithoutSourceIsZeroed) {
  BSTR b = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(textOf(b), std::u16string(5, u'\0'));
  SysFreeString(b);
}

struct ByteCase {
  UINT bytes;
  UINT units;
};

class BstrByteLength : public ::testing::TestWithParam<ByteCase> {};

TEST_P(BstrByteLength, KeepsTheExactByteCount) {
  const char source[] = "\x41\x00\x42\x00\x43";
  const ByteCase c = GetParam();
  BSTR b = SysAllocStringByteLen(source, c.bytes);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringByteLen(b), c.bytes);
  EXPECT_EQ(SysStringLen(b), c.units);
  EXPECT_EQ(std::memcmp(b, source, c.bytes), 0);
  EXPECT_EQ(b[(c.bytes + 1) / 2], u'\0');  // terminated after the last (possibly half) unit
  SysFreeString(b);
}

INSTANTIATE_TEST_SUITE_P(Counts, BstrByteLength,
                         ::testing::Values(ByteCase{0, 0}, ByteCase{1, 0}, ByteCase{2, 1}, ByteCase{3, 1},
                                           ByteCase{4, 2}, ByteCase{5, 2}));

TEST(Bstr, ImpossibleLengthsFailWithNull) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, ReallocReplacesTheString) {
  BSTR b = SysAllocString(u"first");
  ASSERT_TRUE(SysReAllocString(&b, u"second one"));
  EXPECT_EQ(textOf(b), u"second one");
  ASSERT_TRUE(SysReAllocStringLen(&b, u"xyz", 2));
  EXPECT_EQ(textOf(b), u"xy");
  SysFreeString(b);
}

TEST(Bstr, ReallocFromItsOwnTextWorks) {
  BSTR b = SysAllocString(u"hello world");
  ASSERT_TRUE(SysReAllocString(&b, b + 6));
  EXPECT_EQ(textOf(b), u"world");
  ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
  EXPECT_EQ(textOf(b), u"wor");
  SysFreeString(b);
}

TEST(Bstr, ReallocEdgeCases) {
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  EXPECT_FALSE(SysReAllocStringLen(nullptr, u"x", 1));
  BSTR b = SysAllocString(u"text");
  ASSERT_TRUE(SysReAllocString(&b, nullptr));
  EXPECT_EQ(b, nullptr);
  ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 2));
  EXPECT_EQ(textOf(b), std::u16string(2, u'\0'));
  EXPECT_FALSE(SysReAllocStringLen(&b, nullptr, 0xFFFFFFFFu));
  EXPECT_EQ(SysStringLen(b), 2u);  // left untouched on failure
  SysFreeString(b);
}

// ---- CComBSTR

TEST(ComBstr, ConstructionForms) {
  EXPECT_EQ(CComBSTR().m_str, nullptr);
  EXPECT_EQ(CComBSTR(static_cast<LPCOLESTR>(nullptr)).m_str, nullptr);
  EXPECT_EQ(CComBSTR(u"abc").view(), u"abc");
  EXPECT_EQ(CComBSTR(2, u"abc").view(), u"ab");
  EXPECT_EQ(CComBSTR(3).view(), std::u16string(3, u'\0'));
  EXPECT_EQ(CComBSTR(std::u16string_view(u"a\0b", 3)).Length(), 3u);
  EXPECT_EQ(CComBSTR(makeGuid("{5593C5E3-006F-4658-BE1D-8E9E18159224}")).view(),
            u"{5593C5E3-006F-4658-BE1D-8E9E18159224}");
}

TEST(ComBstr, CopiesAreDeepAndKeepEmbeddedNuls) {
  CComBSTR original(std::u16string_view(u"x\0y", 3));
  CComBSTR copy(original);
  EXPECT_NE(copy.m_str, original.m_str);
  EXPECT_EQ(copy.view(), original.view());
  CComBSTR assigned;
  assigned = original;
  EXPECT_EQ(assigned.Length(), 3u);
  const CComBSTR& same = assigned;
  assigned = same;  // self-assignment keeps the text
  EXPECT_EQ(assigned.Length(), 3u);
  BSTR raw = original.Copy();
  EXPECT_EQ(SysStringLen(raw), 3u);
  SysFreeString(raw);
}

TEST(ComBstr, MoveLeavesTheSourceNull) {
  CComBSTR source(u"moved");
  CComBSTR target(std::move(source));
  EXPECT_EQ(source.m_str, nullptr);
  EXPECT_EQ(target.view(), u"moved");
}

TEST(ComBstr, AttachDetachAndEmpty) {
  CComBSTR holder(u"old");
  holder.Attach(SysAllocString(u"new"));
  EXPECT_EQ(holder.view(), u"new");
  BSTR raw = holder.Detach();
  EXPECT_EQ(holder.m_str, nullptr);
  SysFreeString(raw);
  CComBSTR other(u"x");
  other.Empty();
  EXPECT_TRUE(!other);
}

TEST(ComBstr, AddressOfFillsAnOutParameter) {
  CComBSTR out;
  *&out = SysAllocString(u"filled");
  EXPECT_EQ(out.view(), u"filled");
}

TEST(ComBstr, CopyToNeedsATarget) {
  CComBSTR text(u"a");
  EXPECT_EQ(text.CopyTo(nullptr), E_POINTER);
  BSTR out = nullptr;
  EXPECT_EQ(CComBSTR().CopyTo(&out), S_OK);
  EXPECT_EQ(out, nullptr);
}

TEST(ComBstr, AppendForms) {
  CComBSTR text;
  EXPECT_EQ(text.Append(u"ab"), S_OK);
  EXPECT_EQ(text.Append(u"cdef", 2), S_OK);
  EXPECT_EQ(text.Append(u'!'), S_OK);
  EXPECT_EQ(text.Append(CComBSTR(u"?")), S_OK);
  text += u"+";
  text += CComBSTR(u"=");
  EXPECT_EQ(text.view(), u"abcd!?+=");
  EXPECT_EQ(text.AppendBSTR(text), S_OK);  // appending to itself
  EXPECT_EQ(text.view(), u"abcd!?+=abcd!?+=");
  EXPECT_EQ(text.Append(u"x", -1), E_INVALIDARG);
  EXPECT_EQ(text.Append(static_cast<LPCOLESTR>(nullptr)), S_OK);
  CComBSTR bytes;
  EXPECT_EQ(bytes.AppendBytes("\x41\x00\x42", 3), S_OK);
  EXPECT_EQ(bytes.ByteLength(), 3u);
}

TEST(ComBstr, CaseChanges) {
  CComBSTR text(u"Fan \u00c9t\u00e9 Zone");
  text.ToUpper();
  EXPECT_EQ(text.view(), u"FAN \u00c9T\u00c9 ZONE");
  text.ToLower();
  EXPECT_EQ(text.view(), u"fan \u00e9t\u00e9 zone");
}

TEST(ComBstr, ComparisonsTreatNullAsEmpty) {
  EXPECT_TRUE(CComBSTR() == CComBSTR(u""));
  EXPECT_TRUE(CComBSTR(u"abc") == u"abc");
  EXPECT_FALSE(CComBSTR(u"abc") == u"ABC");
  EXPECT_TRUE(CComBSTR(u"apple") < CComBSTR(u"Banana"));
  EXPECT_TRUE(CComBSTR(u"b") > u"a");
  EXPECT_TRUE(CComBSTR() == nullptr);
  EXPECT_FALSE(CComBSTR(u"") == nullptr);
}

struct StreamFormCase {
  const char* name;
  bool null;
  std::u16string text;
  std::vector<BYTE> bytes;
};

class ComBstrStreamForm : public ::testing::TestWithParam<StreamFormCase> {};

TEST_P(ComBstrStreamForm, WritesAndReadsTheCountedForm) {
  const StreamFormCase& c = GetParam();
  CComBSTR text;
  if (!c.null) text = CComBSTR(std::u16string_view(c.text));
  TestStream stream;
  ASSERT_EQ(text.WriteToStream(&stream), S_OK);
  EXPECT_EQ(stream.bytes, c.bytes);
  stream.rewind();
  CComBSTR back;
  ASSERT_EQ(back.ReadFromStream(&stream), S_OK);
  EXPECT_EQ(back.m_str == nullptr, c.null);
  EXPECT_EQ(back.view(), c.text);
  EXPECT_EQ(stream.position, stream.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ComBstrStreamForm,
    ::testing::Values(StreamFormCase{"null", true, u"", {0, 0, 0, 0}},
                      StreamFormCase{"empty", false, u"", {2, 0, 0, 0, 0, 0}},
                      StreamFormCase{"text", false, u"Ab", {6, 0, 0, 0, 'A', 0, 'b', 0, 0, 0}},
                      StreamFormCase{"wide", false, u"\u20ac", {4, 0, 0, 0, 0xAC, 0x20, 0, 0}}),
    [](const auto& info) { return info.param.name; });

struct BadStreamCase {
  const char* name;
  std::vector<BYTE> bytes;
  HRESULT expected;
};

class ComBstrBadStream : public ::testing::TestWithParam<BadStreamCase> {};

TEST_P(ComBstrBadStream, RefusesWithoutCrashing) {
  TestStream stream(GetParam().bytes);
  CComBSTR text;
  EXPECT_EQ(text.ReadFromStream(&stream), GetParam().expected);
  EXPECT_EQ(text.m_str, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, ComBstrBadStream,
    ::testing::Values(BadStreamCase{"noCount", {}, E_FAIL}, BadStreamCase{"shortCount", {6, 0}, E_FAIL},
                      BadStreamCase{"countOfOne", {1, 0, 0, 0, 0}, E_FAIL},
                      BadStreamCase{"bytesEndEarly", {6, 0, 0, 0, 'A', 0}, E_FAIL},
                      BadStreamCase{"hugeCount", {0xFF, 0xFF, 0xFF, 0xFF, 'A', 0}, E_FAIL}),
    [](const auto& info) { return info.param.name; });

TEST(ComBstr, StreamErrorsArePassedOn) {
  TestStream failingRead;
  failingRead.readFailure = STG_E_READFAULT;
  CComBSTR text;
  EXPECT_EQ(text.ReadFromStream(&failingRead), STG_E_READFAULT);
  TestStream full;
  full.writeLimit = 4;
  EXPECT_EQ(CComBSTR(u"abc").WriteToStream(&full), STG_E_MEDIUMFULL);
  EXPECT_EQ(CComBSTR(u"abc").WriteToStream(nullptr), E_POINTER);
  EXPECT_EQ(text.ReadFromStream(nullptr), E_POINTER);
}

TEST(ComBstr, ATextLongerThanAShortRecordIsWrittenWhole) {
  std::u16string text;
  for (int i = 0; i < 700; ++i) text += static_cast<char16_t>(u'\u0100' + i);
  TestStream stream;
  ASSERT_EQ(CComBSTR(std::u16string_view(text)).WriteToStream(&stream), S_OK);
  ASSERT_EQ(stream.bytes.size(), 4 + 2 * text.size() + 2);
  EXPECT_EQ(std::vector<BYTE>(stream.bytes.begin(), stream.bytes.begin() + 4),
            (std::vector<BYTE>{0x7A, 0x05, 0, 0}));
  for (std::size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(stream.bytes[4 + 2 * i], static_cast<BYTE>(text[i])) << i;
    ASSERT_EQ(stream.bytes[5 + 2 * i], static_cast<BYTE>(text[i] >> 8)) << i;
  }
  EXPECT_EQ(stream.bytes[stream.bytes.size() - 2], 0);
  EXPECT_EQ(stream.bytes.back(), 0);
}

TEST(ComBstr, OddByteLengthSurvivesTheStream) {
  CComBSTR odd;
  odd.Attach(SysAllocStringByteLen("\x41\x00\x42", 3));
  TestStream stream;
  ASSERT_EQ(odd.WriteToStream(&stream), S_OK);
  EXPECT_EQ(stream.bytes, (std::vector<BYTE>{5, 0, 0, 0, 0x41, 0, 0x42, 0, 0}));
  stream.rewind();
  CComBSTR back;
  ASSERT_EQ(back.ReadFromStream(&stream), S_OK);
  EXPECT_EQ(back.ByteLength(), 3u);
  EXPECT_EQ(std::memcmp(back.m_str, odd.m_str, 3), 0);
}
}  // namespace
