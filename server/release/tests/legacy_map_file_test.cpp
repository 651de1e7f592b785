// The legacy map file reader: marker, sections, build date and string table.

#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "server/release/MapFile.h"
#include "server/release/ReleaseFile.h"
#include "server/typelib/ServerErrors.h"
#include "testing/TempFile.h"
#include "testing/builders/LegacyMapBuilder.h"
#include "testing/builders/UnreadableFiles.h"

using fixture::LegacyMapBuilder;

namespace {

HRESULT load(CMapFile& map, const std::vector<std::uint8_t>& bytes) {
  const fixture::TempFile file(bytes, "release.map");
  return map.Load(file.wide().c_str());
}

TEST(LegacyMapFile, PathThatIsNoReadableMapFileCannotBeOpened) {
  const fixture::UnreadableFiles unreadable(kMapFileSizeLimit);
  for (const auto& path : unreadable.paths()) {
    SCOPED_TRACE(path.kind);
    CMapFile map;
    EXPECT_EQ(map.Load(path.wide.c_str()), QRN_E_LEGACY_MAP_OPEN);
  }
}

TEST(LegacyMapFile, LoadsEverySection) {
  CMapFile map;
  ASSERT_EQ(load(map, LegacyMapBuilder::complete("0708051234", {"Boot", "1\xAB sec"}).bytes()), S_OK);
  const CAboutBIOSBuild* about = nullptr;
  ASSERT_EQ(map.GetAboutBIOSBuild(&about), S_OK);
  EXPECT_EQ(utf16ToUtf8(about->GetBuildDate()), "5 Aug 2007");
  EXPECT_EQ(utf16ToUtf8(about->GetBiosId()), "LEGACY.ID");
  EXPECT_EQ(utf16ToUtf8(about->GetBiosVersion()), "V1.0");
  EXPECT_EQ(about->GetValueB(), 20u);
  ASSERT_EQ(about->GetEntries().size(), 1u);
  EXPECT_EQ(about->GetEntries()[0].third, u"c");
  const CEOFChecksum* checksum = nullptr;
  ASSERT_EQ(map.GetEOFChecksum(&checksum), S_OK);
  EXPECT_EQ(checksum->GetChecksum1(), 0xAABBCCDDu);
  const CBIOSStringUs* strings = nullptr;
  ASSERT_EQ(map.GetBIOSStringUs(&strings), S_OK);
  std::u16string text;
  EXPECT_EQ(strings->GetString(0, &text), S_OK);
  EXPECT_EQ(text, u"Boot");
  EXPECT_EQ(strings->GetString(1, &text), S_OK);
  EXPECT_EQ(text, u"1.5");
  EXPECT_EQ(strings->GetString(0xFFFF, &text), S_FALSE);
  EXPECT_EQ(strings->GetString(0x7FFF, &text), E_FAIL);
  const CNVStorageTknLst* tokens = nullptr;
  const CCntrlDatabaseLst* controls = nullptr;
  const CSetupEngTemplate* templates = nullptr;
  const CPortableCMOS* portable = nullptr;
  const CBIOSLanguageInfo* languages = nullptr;
  EXPECT_EQ(map.GetNVStorageTknLst(&tokens), S_OK);
  EXPECT_EQ(map.GetCntrlDatabaseLst(&controls), S_OK);
  EXPECT_EQ(map.GetSetupEngTemplate(&templates), S_OK);
  EXPECT_EQ(map.GetPortableCMOS(&portable), S_OK);
  EXPECT_EQ(map.GetBIOSLanguageInfo(&languages), S_OK);
  EXPECT_EQ(map.GetBIOSLanguageInfo(nullptr), E_POINTER);
}

TEST(LegacyMapFile, GettersRefuseBeforeALoad) {
  CMapFile map;
  const CAboutBIOSBuild* about = nullptr;
  EXPECT_EQ(map.GetAboutBIOSBuild(&about), QRN_E_LEGACY_MAP_NOT_LOADED);
  EXPECT_EQ(map.Load(u"/no/such/file.map"), QRN_E_LEGACY_MAP_OPEN);
  EXPECT_EQ(map.GetAboutBIOSBuild(&about), QRN_E_LEGACY_MAP_NOT_LOADED);
}

struct FailureCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  HRESULT hr;
};

class LegacyLoadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(LegacyLoadFailure, AnswersItsCode) {
  CMapFile map;
  EXPECT_EQ(load(map, GetParam().bytes), GetParam().hr);
  EXPECT_FALSE(map.IsLoaded());
}

std::vector<std::uint8_t> misalignedMarker() {
  LegacyMapBuilder b;
  b.raw({1, 2, 3}).section("AboutThisBIOSBuild", LegacyMapBuilder::aboutBody("0708051234"));
  return b.bytes();
}

std::vector<std::uint8_t> badSectionWord() {
  LegacyMapBuilder bad;
  bad.align().section("AboutThisBIOSBuild", LegacyMapBuilder::aboutBody("0708051234"));
  bad.section("NVStorageTokenList", {0, 0, 0, 0}, 1, 0x00010001);
  return bad.bytes();
}

std::vector<std::uint8_t> missingSection() {
  LegacyMapBuilder b;
  b.align().section("AboutThisBIOSBuild", LegacyMapBuilder::aboutBody("0708051234"));
  return b.bytes();
}

std::vector<std::uint8_t> truncatedAbout() {
  std::vector<std::uint8_t> bytes = LegacyMapBuilder::complete("0708051234").bytes();
  bytes.resize(16 + 24 + 8 + 10);
  return bytes;
}

std::vector<std::uint8_t> hugeCount() {
  LegacyMapBuilder b;
  b.align().section("AboutThisBIOSBuild", LegacyMapBuilder::aboutBody("0708051234"));
  b.section("NVStorageTokenList", {0xFF, 0xFF, 0xFF, 0xFF});
  return b.bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyLoadFailure,
    testing::Values(FailureCase{"empty", {}, QRN_E_LEGACY_MAP_SECTION},
                    FailureCase{"marker_not_aligned", misalignedMarker(), QRN_E_LEGACY_MAP_SECTION},
                    FailureCase{"second_word_low_half", badSectionWord(), QRN_E_LEGACY_MAP_SECTION},
                    FailureCase{"section_missing", missingSection(), QRN_E_LEGACY_MAP_SECTION},
                    FailureCase{"identity_cut_short", truncatedAbout(), E_FAIL},
                    FailureCase{"count_past_the_end", hugeCount(), E_FAIL}),
    [](const auto& info) { return info.param.name; });

TEST(LegacyMapFile, EveryTruncationFailsCleanly) {
  const std::vector<std::uint8_t> full = LegacyMapBuilder::complete("0708051234", {"a"}).bytes();
  for (std::size_t size = 0; size < full.size(); ++size) {
    CMapFile map;
    EXPECT_TRUE(FAILED(load(map, {full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)}))) << size;
  }
}

struct DateCase {
  const char16_t* text;
  const char16_t* expected;
};

class LegacyBuildDate : public testing::TestWithParam<DateCase> {};

TEST_P(LegacyBuildDate, TenCharacterDatesAreRewritten) {
  EXPECT_EQ(CAboutBIOSBuild::ReformatBuildDate(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyBuildDate,
    testing::Values(DateCase{u"0708051234", u"5 Aug 2007"}, DateCase{u"691201xxxx", u"1 Dec 2069"},
                    DateCase{u"700131abcd", u"31 Jan 1970"}, DateCase{u"07080512", u"07080512"},
                    DateCase{u"0713051234", u"0713051234"}, DateCase{u"0700051234", u"0700051234"}));

struct CleanCase {
  std::string raw;
  const char16_t* expected;
};

class LegacyStringCleanUp : public testing::TestWithParam<CleanCase> {};

TEST_P(LegacyStringCleanUp, FractionsAndDriveLabels) {
  EXPECT_EQ(CBIOSStringUs::CleanUp(GetParam().raw), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LegacyStringCleanUp,
                         testing::Values(CleanCase{"1\xAB sec", u"1.5"}, CleanCase{"2\xAC", u"2.25"},
                                         CleanCase{"IDE Master :  ", u"IDE Master"},
                                         CleanCase{"IDE Slave : [None]", u"IDE Slave"},
                                         CleanCase{"IDE Master:x", u"IDE Master:x"},
                                         CleanCase{"Other : x", u"Other : x"},
                                         CleanCase{"caf\xE9", u"caf\u00e9"}));

TEST(LegacyControls, PairsFollowOnlyWithFlagBitOne) {
  for (const WORD flags : {WORD{0x0002}, WORD{0x0000}}) {
    ByteWriter body;
    body.u32le(1);                                      // one control
    body.u32le(7).u16le(0).u16le(2).u16le(0).u16le(0);  // id, a, kind 2, b, c
    for (int i = 0; i < 6; ++i) body.u32le(0);
    body.u16le(flags).u16le(0).u16le(0).u16le(0);
    body.u16le(1).u16le(2).u16le(3).u16le(4);  // the kind's group
    for (int i = 0; i < 4; ++i) body.u16le(0);
    body.u16le(3);  // pair count
    if (flags & 2)
      for (WORD p = 0; p < 3; ++p) body.u16le(p).u16le(static_cast<WORD>(p + 10));
    body.u32le(0xDEADBEEF);  // whatever follows
    ByteWriter section;
    section.u32le(1).u32le(0).bytes(body.data());
    ByteCursor in(section.data());
    CCntrlDatabaseLst controls;
    ASSERT_EQ(controls.Read(in), S_OK);
    const auto& control = controls.GetControls().at(0);
    EXPECT_EQ(control.groups[1][3], 4);
    EXPECT_EQ(control.groups[0][0], 0);
    EXPECT_EQ(control.pairs.size(), flags ? 3u : 0u);
    DWORD next = 0;
    EXPECT_TRUE(in.u32le(next));
    EXPECT_EQ(next, 0xDEADBEEFu);
  }
}

}  // namespace
