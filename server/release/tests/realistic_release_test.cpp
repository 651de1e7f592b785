// The realistic release and its variants load into the expected form model.

#include <gtest/gtest.h>

#include "server/release/MFGroup.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/RealisticRelease.h"

using namespace release_test;
using fixture::RealisticRelease;

namespace {

// Inside a group's brackets its items come first and its subgroups follow after a bar, parted by
// spaces: Advanced is subgroup 0 of Main and Boot subgroup 1. Boot opens with the bar because it
// holds no item of its own. One choice of each question carries a star, and the single (L) and
// single (H) agree with the lockable and hideable counts of 1 checked below.
const std::string kMainTree =
    "Main[Language{English*,Deutsch,Francais},[CHECKBOX] Quiet Boot{CHECKED*,UNCHECKED}"
    "|Advanced[Hyper-Threading(L){Enabled*,Disabled},Fan Threshold{0,5*,10}"
    "|CPU[[CHECKBOX] Turbo(H){CHECKED,UNCHECKED*}|Chipset[Memory Remap{Enabled,Disabled*}]]]"
    " Boot[|Boot Order(O)[Boot Order 1{HDD*,CD,USB,Network},Boot Order 2{HDD,CD*,USB,Network},"
    "Boot Order 3{HDD,CD,USB*,Network}]]]";

TEST(RealisticRelease, LoadsIntoTheExpectedGroupTree) {
  const Loaded loaded = loadBytes(RealisticRelease().bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(describe(loaded.reader->GetGroupList()), kMainTree + " Power[Wake on LAN{Enabled,Disabled*}]");
}

TEST(RealisticRelease, ReportsIdentityAndFeatures) {
  const Loaded loaded = loadBytes(RealisticRelease().bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  const CVeltoMapReader& reader = *loaded.reader;
  EXPECT_EQ(text(reader.GetBiosId()), "QRN.86A.0042.2007.0805");
  EXPECT_EQ(text(reader.GetBuildDate()), "5 Aug 2007");
  ASSERT_NE(reader.GetIdentityText(), nullptr);
  EXPECT_EQ(text(*reader.GetIdentityText()), "IDENT");
  // Both start at 0, which neither check accepts, so a call that returned S_OK without filling in
  // its result would be noticed.
  LONG compatibility = 0, thermal = 0;
  EXPECT_EQ(reader.HasCompatibilityGuid(&compatibility), S_OK);
  EXPECT_EQ(reader.HasThermalGuid(&thermal), S_OK);
  EXPECT_EQ(compatibility, 1);
  EXPECT_EQ(thermal, -1);
  EXPECT_EQ(reader.HasGuidLists(), 1);
  EXPECT_EQ(reader.GetVariablePackCount(), 2u);
  EXPECT_EQ(loaded.reader->GetLockableCount(), 1);
  EXPECT_EQ(loaded.reader->GetHideableCount(), 1);
}

TEST(RealisticRelease, ItemsPointAtTheirStoreAndControlBytes) {
  const Loaded loaded = loadBytes(RealisticRelease().bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  // The path goes by position: group 0 is Main, its subgroup 0 Advanced, and that one's item 0
  // Hyper-Threading. A group or question put ahead of these in the release shifts the indices.
  const CMFGroup* advanced = loaded.reader->GetGroupList()->GetAt(0)->GetSubgroups()->GetAt(0);
  const CMFItem* hyperThreading = advanced->GetItem(0);
  ASSERT_NE(hyperThreading->GetVariable(), nullptr);
  EXPECT_EQ(text(hyperThreading->GetVariable()->name), "Setup");
  EXPECT_EQ(hyperThreading->GetVariable()->contents.size(), 64u);
  EXPECT_EQ(hyperThreading->GetQuestionId(), 0x20);
  EXPECT_EQ(hyperThreading->GetWidth(), 1);
  EXPECT_EQ(hyperThreading->GetGuid(), RealisticRelease::kSetupStore);
  // Pointers are compared, not names: the lock byte must lie in the very variable object that
  // holds the question.
  EXPECT_EQ(hyperThreading->GetLockVariable(), hyperThreading->GetVariable());
  EXPECT_EQ(hyperThreading->GetLockQuestionId(), RealisticRelease::kLockControlByte);
  EXPECT_EQ(hyperThreading->GetLockValue(), 1);
  EXPECT_EQ(hyperThreading->GetLockWidth(), 1);
  EXPECT_EQ(hyperThreading->IsAdvanced(), 1);
  const CMFItem* power = loaded.reader->GetGroupList()->GetAt(1)->GetItem(0);
  ASSERT_NE(power->GetVariable(), nullptr);
  EXPECT_EQ(text(power->GetVariable()->name), "Extra");
}

TEST(RealisticRelease, WithoutExcludedCodesDebugModeStays) {
  RealisticRelease release;
  release.withExcludedCodes = false;
  const Loaded loaded = loadBytes(release.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  const CMFGroup* boot = loaded.reader->GetGroupList()->GetAt(0)->GetSubgroups()->GetAt(1);
  // The full release leaves Boot without items, as kMainTree shows; turning the flag off gives it
  // one. The count is asserted first so that item 0 exists when it is read.
  ASSERT_EQ(boot->GetItemCount(), 1);
  EXPECT_EQ(text(boot->GetItem(0)->GetPrompt()), "Debug Mode");
}

TEST(RealisticRelease, WithoutVariableNamesOnlyStorageByteTestsAreDropped) {
  RealisticRelease release;
  release.withVariableNames = false;
  const Loaded loaded = loadBytes(release.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  // The tree equals that of the full release, (L) and (H) marks included, so absent names cost
  // neither condition, in contrast to the mismatched name in the next test.
  EXPECT_EQ(describe(loaded.reader->GetGroupList()), kMainTree + " Power[Wake on LAN{Enabled,Disabled*}]");
}

TEST(RealisticRelease, NamesNotMatchingTheStoreDropEveryCondition) {
  RealisticRelease release;
  // The release's own names are switched off before map() is called, so the mismatched name added
  // below does not compete with them. The store's variable is called Setup, and both counts fall
  // from 1 to 0.
  release.withVariableNames = false;
  fixture::MapFileBuilder map = release.map();
  map.variableNames({{RealisticRelease::kSetupStore, u"NotSetup"}});
  const Loaded loaded = loadBytes(map.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(loaded.reader->GetLockableCount(), 0);
  EXPECT_EQ(loaded.reader->GetHideableCount(), 0);
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/release/GroupDump.h"

namespace {

TEST(RealisticRelease, GroupDumpListsGroupsItemsAndChoices) {
  const Loaded loaded = loadBytes(RealisticRelease().bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  // Just the directory of this temporary file is used; the dump goes beside it under a fixed name.
  const fixture::TempFile scratch({});
  const auto path = scratch.path().parent_path() / "GRPDUMP.TXT";
  ASSERT_EQ(CGroupDump::Write(loaded.reader->GetGroupList(), path), S_OK);
  // Binary mode keeps the bytes as they were written, so the carriage returns expected below are
  // really tested.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string dump = text.str();
  // A search with rfind limited to position 0 is a prefix test: the dump must open with this
  // heading, not merely contain it.
  EXPECT_EQ(dump.rfind(std::string(49, '=') + "\r\nQRN GROUP DATA\r\n", 0), 0u);
  EXPECT_NE(dump.find("Number of groups: 2\r\n"), std::string::npos);
  EXPECT_NE(dump.find("      SubGroup 0 : Advanced\r\n"), std::string::npos);
  EXPECT_NE(dump.find("   QuestionId        : 0x10\r\n"), std::string::npos);
  // The dump writes the last two GUID fields, B552 and 39511302113D, without a hyphen between
  // them.
  EXPECT_NE(dump.find("   Guid              : A04A27F4-DF00-4D42-B55239511302113D"), std::string::npos);
  EXPECT_EQ(CGroupDump::Write(nullptr, path), E_POINTER);
}

// The dump is written as every output file is: one that may not be written,
// read-only also to a privileged user, is refused and stays as it was.
TEST(RealisticRelease, GroupDumpLeavesAReadOnlyFileAsItWas) {
  const Loaded loaded = loadBytes(RealisticRelease().bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  const fixture::TempFile scratch({});
  const auto path = scratch.path().parent_path() / "GRPDUMP.TXT";
  // The unnamed stream closes at the end of this statement, so the text is in the file before
  // write permission is taken away.
  std::ofstream(path, std::ios::binary) << "earlier";
  // By default this replaces the whole mode, leaving the owner the read access that the check of
  // the contents needs.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(CGroupDump::Write(loaded.reader->GetGroupList(), path), E_FAIL);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "earlier");
}

}  // namespace
