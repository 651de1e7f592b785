// The legacy map file reader: marker, sections, build date and string table.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/TextCodec.h"
#include "server/release/MapFile.h"
#include "server/release/ReleaseFile.h"
#include "server/release/SplashBIOSInfo.h"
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

// The string table's first `count` texts; one that cannot be read fails the test.
std::vector<std::u16string> firstStrings(const CMapFile& map, WORD count) {
  const CBIOSStringUs* strings = nullptr;
  std::vector<std::u16string> texts(count);
  EXPECT_EQ(map.GetBIOSStringUs(&strings), S_OK);
  for (WORD i = 0; strings && i < count; ++i) EXPECT_EQ(strings->GetString(i, &texts[i]), S_OK) << i;
  return texts;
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
  EXPECT_EQ(firstStrings(map, 2), (std::vector<std::u16string>{u"Boot", u"1.5"}));
  const CBIOSStringUs* strings = nullptr;
  ASSERT_EQ(map.GetBIOSStringUs(&strings), S_OK);
  std::u16string text;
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

// A file written out byte by byte, independently of the builder: every
// field of every body holds its own value, so a field read at another width
// or in another place shows in what the sections answer.
using Bytes = std::vector<std::uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// An 8-bit string and its NUL.
Bytes text(std::string_view chars) {
  Bytes out(chars.begin(), chars.end());
  out.push_back(0);
  return out;
}

// The 24-byte tag, the words 1 and 0x00010000, the body; answers where the words start.
std::size_t appendSection(Bytes& file, std::string_view name, const Bytes& body) {
  Bytes tag(24, 0);
  tag[0] = '$';
  std::copy(name.begin(), name.end(), tag.begin() + 1);
  file.insert(file.end(), tag.begin(), tag.end());
  const std::size_t words = file.size();
  const Bytes wordBytes = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
  file.insert(file.end(), wordBytes.begin(), wordBytes.end());
  file.insert(file.end(), body.begin(), body.end());
  return words;
}

const Bytes kAboutBody = join({
    {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},  // four u16
    text("T1"),
    text("0708051234"),
    text("V2.3"),
    text("BIOS.ID"),
    text("T5"),
    {0x14, 0x13, 0x12, 0x11},  // A
    {0x24, 0x23, 0x22, 0x21},  // B
    {0x02, 0x00, 0x00, 0x00},  // two entries of three strings
    text("a1"),
    text("b1"),
    text("c1"),
    text("a2"),
    text("b2"),
    text("c2"),
});

const Bytes kTokensBody = join({
    {0x02, 0x00, 0x00, 0x00},  // two tokens: u32, u16, u32, 5 x u16, 3 x u32
    {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
     0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20},
    {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30,
     0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40},
});

const Bytes kControlsBody = join({
    {0x01, 0x00, 0x00, 0x00},  // one control
    {0x04, 0x03, 0x02, 0x01},  // id
    {0x06, 0x05},              // a
    {0x03, 0x00},              // kind 3: its group is the third
    {0x08, 0x07, 0x0A, 0x09},  // b, c
    {0x14, 0x13, 0x12, 0x11, 0x24, 0x23, 0x22, 0x21, 0x34, 0x33, 0x32, 0x31,  // six u32
     0x44, 0x43, 0x42, 0x41, 0x54, 0x53, 0x52, 0x51, 0x64, 0x63, 0x62, 0x61},
    {0x02, 0x00},                                      // flags: pairs follow
    {0x72, 0x71, 0x74, 0x73, 0x76, 0x75},              // d, e, f
    {0x82, 0x81, 0x84, 0x83, 0x86, 0x85, 0x88, 0x87},  // the group
    {0x92, 0x91, 0x94, 0x93, 0x96, 0x95, 0x98, 0x97},  // four u16
    {0x02, 0x00},                                      // two pairs
    {0xA2, 0xA1, 0xA4, 0xA3, 0xB2, 0xB1, 0xB4, 0xB3},
});

const Bytes kTemplatesBody = join({
    {0x01, 0x00, 0x00, 0x00},  // one template
    {0x04, 0x03, 0x02, 0x01},  // id
    {0x02, 0x00, 0x00, 0x00},  // two entries: u32, 4 x u16, 6 x u32
    {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C,
     0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
     0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34},
    {0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C,
     0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
     0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74},
    {0x94, 0x93, 0x92, 0x91},  // trailer
});

const Bytes kPortableBody = join({
    {0x02, 0x00, 0x00, 0x00},  // two items of a string and a u16
    text("CMOS A"),
    {0x34, 0x12},
    text("CMOS B"),
    {0x78, 0x56},
});

const Bytes kSplashBody = join({
    {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x10},  // 4 x u32
    text("logo.bmp"),
    text("badge"),
});

const Bytes kLanguagesBody = join({
    {0x02, 0x00, 0x00, 0x00},  // two languages
    text("eng"),
    {0x02, 0x00, 0x00, 0x00},
    text("English"),
    text("Default"),
    text("fra"),
    {0x00, 0x00, 0x00, 0x00},
});

const Bytes kStringsBody = join({
    {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24},  // u32, u32
    {'U', 'S', 'E', 'N', 'u', 's'},                    // 4 and 2 bytes of text
    {0x31, 0x32},                                      // u16
    {0x41, 0x42, 0x43, 0x44, 0x51, 0x52, 0x53, 0x54,   // four u32
     0x61, 0x62, 0x63, 0x64, 0x71, 0x72, 0x73, 0x74},
    {0x04, 0x00, 0x09, 0x00},  // the table: offsets 4 and 9 from its start
    text("Boot"),
    text("Exit"),
});

const Bytes kChecksumBody = {0x14, 0x13, 0x12, 0x11, 0x24, 0x23, 0x22, 0x21};

TEST(LegacyMapBodies, EveryFieldOfEveryBodyIsReadAtItsWidthAndPlace) {
  Bytes file(16, 0xEE);  // the identity's tag starts on a 16-byte boundary
  appendSection(file, "AboutThisBIOSBuild", kAboutBody);
  appendSection(file, "NVStorageTokenList", kTokensBody);
  appendSection(file, "ControlDatabaseList", kControlsBody);
  appendSection(file, "SetupEngineTemplate", kTemplatesBody);
  appendSection(file, "PortableCMOSInfo", kPortableBody);
  const std::size_t splashAt = appendSection(file, "SplashBIOSInfo", kSplashBody);
  appendSection(file, "BIOSLanguageInfo", kLanguagesBody);
  appendSection(file, "BIOSStringUs", kStringsBody);
  appendSection(file, "EndOfFileCheckSum", kChecksumBody);
  CMapFile map;
  ASSERT_EQ(load(map, file), S_OK);

  const CAboutBIOSBuild* about = nullptr;
  ASSERT_EQ(map.GetAboutBIOSBuild(&about), S_OK);
  EXPECT_EQ(about->GetWords(), (std::array<WORD, 4>{0x0201, 0x0403, 0x0605, 0x0807}));
  EXPECT_EQ(about->GetText1(), u"T1");
  EXPECT_EQ(about->GetBuildDate(), u"5 Aug 2007");
  EXPECT_EQ(about->GetBiosVersion(), u"V2.3");
  EXPECT_EQ(about->GetBiosId(), u"BIOS.ID");
  EXPECT_EQ(about->GetText5(), u"T5");
  EXPECT_EQ(about->GetValueA(), 0x11121314u);
  EXPECT_EQ(about->GetValueB(), 0x21222324u);
  ASSERT_EQ(about->GetEntries().size(), 2u);
  EXPECT_EQ(about->GetEntries()[1].first + about->GetEntries()[1].second + about->GetEntries()[1].third,
            u"a2b2c2");

  const CNVStorageTknLst* tokens = nullptr;
  ASSERT_EQ(map.GetNVStorageTknLst(&tokens), S_OK);
  ASSERT_EQ(tokens->GetTokens().size(), 2u);
  for (const std::uint32_t second : {0u, 1u}) {
    SCOPED_TRACE(second ? "second token" : "first token");
    const CNVStorageTknLst::Token& t = tokens->GetTokens()[second];
    const std::uint32_t by = second ? 0x20202020u : 0;  // the second token's bytes are 0x20 higher
    EXPECT_EQ(t.a, 0x04030201u + by);
    EXPECT_EQ(t.b, 0x0605u + (by & 0xFFFF));
    EXPECT_EQ(t.c, 0x0A090807u + by);
    const WORD d[5] = {0x0C0B, 0x0E0D, 0x100F, 0x1211, 0x1413};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.d[i], d[i] + (by & 0xFFFF)) << i;
    const DWORD e[3] = {0x18171615, 0x1C1B1A19, 0x201F1E1D};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.e[i], e[i] + by) << i;
  }

  const CCntrlDatabaseLst* controls = nullptr;
  ASSERT_EQ(map.GetCntrlDatabaseLst(&controls), S_OK);
  ASSERT_EQ(controls->GetControls().size(), 1u);
  const CCntrlDatabaseLst::Control& control = controls->GetControls()[0];
  EXPECT_EQ(control.id, 0x01020304u);
  EXPECT_EQ(control.a, 0x0506);
  EXPECT_EQ(control.kind, 3);
  EXPECT_EQ(control.b, 0x0708);
  EXPECT_EQ(control.c, 0x090A);
  EXPECT_EQ(control.values,
            (std::array<DWORD, 6>{0x11121314, 0x21222324, 0x31323334, 0x41424344, 0x51525354, 0x61626364}));
  EXPECT_EQ(control.flags, 2);
  EXPECT_EQ(control.d, 0x7172);
  EXPECT_EQ(control.e, 0x7374);
  EXPECT_EQ(control.f, 0x7576);
  EXPECT_EQ(control.groups[0], (std::array<WORD, 4>{}));
  EXPECT_EQ(control.groups[1], (std::array<WORD, 4>{}));
  EXPECT_EQ(control.groups[2], (std::array<WORD, 4>{0x8182, 0x8384, 0x8586, 0x8788}));
  EXPECT_EQ(control.g, (std::array<WORD, 4>{0x9192, 0x9394, 0x9596, 0x9798}));
  EXPECT_EQ(control.pairCount, 2);
  EXPECT_EQ(control.pairs, (std::vector<std::pair<WORD, WORD>>{{0xA1A2, 0xA3A4}, {0xB1B2, 0xB3B4}}));

  const CSetupEngTemplate* templates = nullptr;
  ASSERT_EQ(map.GetSetupEngTemplate(&templates), S_OK);
  ASSERT_EQ(templates->GetTemplates().size(), 1u);
  const CSetupEngTemplate::Template& templ = templates->GetTemplates()[0];
  EXPECT_EQ(templ.id, 0x01020304u);
  EXPECT_EQ(templ.trailer, 0x91929394u);
  ASSERT_EQ(templ.entries.size(), 2u);
  for (const std::uint32_t second : {0u, 1u}) {
    SCOPED_TRACE(second ? "second entry" : "first entry");
    const CSetupEngTemplate::Entry& entry = templ.entries[second];
    const std::uint32_t by = second ? 0x40404040u : 0;  // the second entry's bytes are 0x40 higher
    EXPECT_EQ(entry.a, 0x14131211u + by);
    const WORD b[4] = {0x1615, 0x1817, 0x1A19, 0x1C1B};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entry.b[i], b[i] + (by & 0xFFFF)) << i;
    const DWORD c[6] = {0x201F1E1D, 0x24232221, 0x28272625, 0x2C2B2A29, 0x302F2E2D, 0x34333231};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(entry.c[i], c[i] + by) << i;
  }

  const CPortableCMOS* portable = nullptr;
  ASSERT_EQ(map.GetPortableCMOS(&portable), S_OK);
  ASSERT_EQ(portable->GetItems().size(), 2u);
  EXPECT_EQ(portable->GetItems()[0].name, u"CMOS A");
  EXPECT_EQ(portable->GetItems()[0].value, 0x1234);
  EXPECT_EQ(portable->GetItems()[1].name, u"CMOS B");
  EXPECT_EQ(portable->GetItems()[1].value, 0x5678);

  // The splash section has no getter: its body is read where the file holds it.
  CSplashBIOSInfo splash;
  ByteCursor splashBody(std::span<const std::uint8_t>(file).subspan(splashAt, 8 + kSplashBody.size()));
  ASSERT_EQ(splash.Read(splashBody), S_OK);
  EXPECT_EQ(splash.GetValues(), (std::array<DWORD, 4>{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}));
  EXPECT_EQ(splash.GetText1(), u"logo.bmp");
  EXPECT_EQ(splash.GetText2(), u"badge");
  EXPECT_EQ(splashBody.remaining(), 0u);

  const CBIOSLanguageInfo* languages = nullptr;
  ASSERT_EQ(map.GetBIOSLanguageInfo(&languages), S_OK);
  ASSERT_EQ(languages->GetLanguages().size(), 2u);
  EXPECT_EQ(languages->GetLanguages()[0].name, u"eng");
  EXPECT_EQ(languages->GetLanguages()[0].texts, (std::vector<std::u16string>{u"English", u"Default"}));
  EXPECT_EQ(languages->GetLanguages()[1].name, u"fra");
  EXPECT_TRUE(languages->GetLanguages()[1].texts.empty());

  EXPECT_EQ(firstStrings(map, 2), (std::vector<std::u16string>{u"Boot", u"Exit"}));

  const CEOFChecksum* checksum = nullptr;
  ASSERT_EQ(map.GetEOFChecksum(&checksum), S_OK);
  EXPECT_EQ(checksum->GetChecksum1(), 0x11121314u);
  EXPECT_EQ(checksum->GetChecksum2(), 0x21222324u);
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
