// Stored setup trees and variables no bigger than a release can give: group
// records nested past the deepest tree, and variable sizes past the largest
// variable, fail the load with E_FAIL instead of exhausting stack or memory;
// choice lists declaring more choices than a release makes fail it with
// QRN_E_TOO_MANY_CHOICES before a choice is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteCursor.h"
#include "server/release/ReleaseLimits.h"
#include "server/release/tests/FormsFixture.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "server/setup/Config.h"
#include "server/setup/GroupNode.h"
#include "server/setup/SettingList.h"
#include "server/setup/StoredChoices.h"
#include "server/setup/tests/ConfigBuildTestSupport.h"
#include "server/setup/tests/SetupTestSupport.h"
#include "server/setup/tests/StoredChoiceCount.h"
#include "server/setup/tests/VariableImageTestSupport.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/StringTokens.h"

using build_test::newConfig;
using namespace setup_test;

namespace {

constexpr std::size_t kDeepest = ReleaseLimits::SetupTreeDepth;
constexpr GUID kVendor = makeGuid("{EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9}");

CConfig* own(ICmos* config) { return static_cast<CConfig*>(config); }

CComPtr<IGroupNode> newGroup() {
  CComPtr<IGroupNode> group;
  EXPECT_EQ(CGroupNode::CreateInstance(&group), S_OK);
  return group;
}

// The record of `levels` nested unnamed groups, each the only child of the
// one above. Made from what the writer gives for one group and for a group
// with one child: the head up to the child, the child, and the empty
// setting list that closes the parent.
std::vector<std::uint8_t> nestedGroupRecord(std::size_t levels) {
  const std::vector<std::uint8_t> leaf = savedBytes(newGroup().p);
  CComPtr<ISettingList> noSettings;
  EXPECT_EQ(CSettingList::CreateInstance(&noSettings), S_OK);
  const std::vector<std::uint8_t> closing = savedBytes(noSettings.p);
  CComPtr<IGroupNode> parent = newGroup();
  impl(parent.p)->AppendChild(newGroup());
  const std::vector<std::uint8_t> pair = savedBytes(parent.p);
  const std::size_t headSize = pair.size() - leaf.size() - closing.size();
  const std::vector<std::uint8_t> head(pair.begin(), pair.begin() + static_cast<std::ptrdiff_t>(headSize));

  ByteWriter record;
  for (std::size_t i = 1; i < levels; ++i) record.bytes(head);
  record.bytes(leaf);
  for (std::size_t i = 1; i < levels; ++i) record.bytes(closing);
  return record.data();
}

// Levels of groups from this one down its first children.
std::size_t depthOf(IGroupNode* group) {
  std::size_t depth = 0;
  CComPtr<IGroupNode> at = group;
  while (at) {
    ++depth;
    CComPtr<IGroupList> children;
    EXPECT_EQ(at->get_ChildList(&children), S_OK);
    CComPtr<IGroupNode> first;
    EXPECT_EQ(children->GetFirst(&first), S_OK);
    at = first;
  }
  return depth;
}

// A chain of `levels` groups made through the API, each the only child of the one above.
CComPtr<IGroupNode> chainOfGroups(std::size_t levels) {
  CComPtr<IGroupNode> top = newGroup();
  for (std::size_t i = 1; i < levels; ++i) {
    CComPtr<IGroupNode> above = newGroup();
    impl(above.p)->AppendChild(top);
    top = above;
  }
  return top;
}

TEST(NestedGroupRecords, TheBuilderMatchesWhatTheWriterWrites) {
  EXPECT_EQ(nestedGroupRecord(3), savedBytes(chainOfGroups(3).p));
}

struct NestingCase {
  const char* name;
  std::size_t levels;
  HRESULT load;
};

class NestedGroupLoad : public testing::TestWithParam<NestingCase> {};

TEST_P(NestedGroupLoad, AnswersByDepth) {
  CComPtr<IGroupNode> group = newGroup();
  EXPECT_EQ(loadFrom(group.p, nestedGroupRecord(GetParam().levels)), GetParam().load);
  if (GetParam().load == S_OK) {
    EXPECT_EQ(depthOf(group), GetParam().levels);
  }
}

INSTANTIATE_TEST_SUITE_P(Load, NestedGroupLoad,
                         testing::Values(NestingCase{"TheDeepestTree", kDeepest, S_OK},
                                         NestingCase{"OneLevelDeeper", kDeepest + 1, E_FAIL},
                                         NestingCase{"TwentyThousandLevels", 20000, E_FAIL}),
                         [](const auto& info) { return info.param.name; });

// The configuration record with `root` in place of the empty root a
// configuration never built writes.
std::vector<std::uint8_t> configRecordWithRoot(const std::vector<std::uint8_t>& root) {
  const std::vector<std::uint8_t> config = savedBytes(newConfig().p);
  const std::vector<std::uint8_t> emptyRoot = savedBytes(newGroup().p);
  const auto at = std::search(config.begin(), config.end(), emptyRoot.begin(), emptyRoot.end());
  EXPECT_NE(at, config.end());
  std::vector<std::uint8_t> bytes(config.begin(), at);
  bytes.insert(bytes.end(), root.begin(), root.end());
  bytes.insert(bytes.end(), at + static_cast<std::ptrdiff_t>(emptyRoot.size()), config.end());
  return bytes;
}

TEST(NestedGroupRecords, AConfigurationTooDeepFailsAndStaysAsItWas) {
  CComPtr<ICmos> config = newConfig();
  CComPtr<IGroupNode> root = newGroup();
  own(config)->m_spDataTree = root;
  EXPECT_EQ(loadFrom(config.p, configRecordWithRoot(nestedGroupRecord(20000))), E_FAIL);
  CComPtr<IGroupNode> after;
  ASSERT_EQ(config->get_DataTree(&after), S_OK);
  EXPECT_EQ(after.p, root.p);
  EXPECT_EQ(loadFrom(config.p, configRecordWithRoot(nestedGroupRecord(kDeepest))), S_OK);
}

// What cannot be read back is not written either.
TEST(NestedGroupRecords, SaveRefusesATreeDeeperThanALoadTakes) {
  CComPtr<IStream> stream = newStream();
  CComPtr<IPersistStreamInit> persist;
  CComPtr<IGroupNode> tooDeep = chainOfGroups(kDeepest + 1);
  ASSERT_EQ(tooDeep->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)), S_OK);
  EXPECT_EQ(persist->Save(stream, FALSE), E_FAIL);

  CComPtr<IGroupNode> loaded = newGroup();
  EXPECT_EQ(loadFrom(loaded.p, savedBytes(chainOfGroups(kDeepest).p)), S_OK);
  EXPECT_EQ(depthOf(loaded), kDeepest);
}

// The deepest forms a release may nest, with an ordered list below the last,
// give a tree that a workspace saves and reads back.
TEST(NestedGroupRecords, TheDeepestReleaseTreeIsSavedAndReadBack) {
  fixture::StringTokens s;
  fixture::IfrBuilder ifr;
  ifr.formSet(release_test::kStore);
  const std::uint16_t title = s.token(u"F");
  constexpr auto kForms = static_cast<std::uint16_t>(ReleaseLimits::FormNesting);
  for (std::uint16_t id = 1; id <= kForms; ++id) {
    ifr.form(id, title).checkbox(id, 1, s.token(u"Check"), 0, 0);
    if (id < kForms) ifr.reference(static_cast<std::uint16_t>(id + 1));
    if (id == kForms)
      ifr.orderedList(0x400, 2, s.token(u"Order")).option(s.token(u"A"), 1).option(s.token(u"B"), 2);
    ifr.endForm();
  }
  const std::vector<std::uint8_t> hiiExport =
      fixture::FormsExportBuilder()
          .table(release_test::table(release_test::kStore, ifr.pack(), s.packs()))
          .bytes();
  const build_test::BuiltConfig built =
      build_test::buildFromBytes(release_test::minimalMap(hiiExport).bytes());
  ASSERT_EQ(built.loadResult, S_OK);
  ASSERT_EQ(built.buildResult, S_OK);
  ASSERT_EQ(depthOf(built.root()), kDeepest);

  CComPtr<ICmos> loaded = newConfig();
  ASSERT_EQ(loadFrom(loaded.p, savedBytes(built.config.p)), S_OK);
  CComPtr<IGroupNode> root;
  ASSERT_EQ(loaded->get_DataTree(&root), S_OK);
  EXPECT_EQ(depthOf(root), kDeepest);
}

// The configuration record with one variable record of the given size.
std::vector<std::uint8_t> configWithVariableOfSize(ULONG size) {
  CComPtr<ICmos> config = newConfig();
  EXPECT_EQ(own(config)->AddVariableRecord(kVendor, CComBSTR(u"Setup"), size), S_OK);
  return savedBytes(config.p);
}

struct VariableSizeCase {
  const char* name;
  ULONG size;
  HRESULT load;
};

class StoredVariableSize : public testing::TestWithParam<VariableSizeCase> {};

TEST_P(StoredVariableSize, IsBoundedByTheLargestVariable) {
  CComPtr<ICmos> config = newConfig();
  EXPECT_EQ(loadFrom(config.p, configWithVariableOfSize(GetParam().size)), GetParam().load);
  const std::vector<VariableRecord>& records = own(config)->VariableRecords();
  ASSERT_EQ(records.size(), GetParam().load == S_OK ? 1u : 0u);
  if (records.empty()) return;
  EXPECT_EQ(records[0].Size, GetParam().size);
  EXPECT_EQ(image_test::imagesOf(own(config)).data.size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Load, StoredVariableSize,
    testing::Values(VariableSizeCase{"Largest", static_cast<ULONG>(ReleaseLimits::VariableSize), S_OK},
                    VariableSizeCase{"OneByteMore", static_cast<ULONG>(ReleaseLimits::VariableSize + 1),
                                     E_FAIL},
                    VariableSizeCase{"AllOnes", 0xFFFFFFFFu, E_FAIL}),
    [](const auto& info) { return info.param.name; });

// Records of the largest size, one more than all of a release's variables can
// hold together: a small record that would cost gigabytes once its images are made.
TEST(StoredVariableSizes, TogetherAreBoundedByWhatAReleaseHolds) {
  CComPtr<ICmos> saved = newConfig();
  const std::size_t count = ReleaseLimits::VariablesTotalSize / ReleaseLimits::VariableSize + 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string name = u"V" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                                std::u16string(1, static_cast<char16_t>(0x100 + i));
    ASSERT_EQ(own(saved)->AddVariableRecord(kVendor, CComBSTR(name.c_str()),
                                            static_cast<ULONG>(ReleaseLimits::VariableSize)),
              S_OK);
  }
  CComPtr<ICmos> config = newConfig();
  EXPECT_EQ(loadFrom(config.p, savedBytes(saved.p)), E_FAIL);
  EXPECT_TRUE(own(config)->VariableRecords().empty());
}

// A configuration whose root holds one setting of three choices, and that
// setting's choice list.
struct OneSettingConfig {
  CComPtr<ICmos> config = newConfig();
  CComPtr<IChoiceList> choices;

  OneSettingConfig() {
    CComPtr<ISettingNode> setting =
        makeSetting(u"Mode", {{u"A", 0, true, true}, {u"B", 1, false, false}, {u"C", 2, false, false}});
    EXPECT_EQ(setting->get_ChoiceList(&choices), S_OK);
    CComPtr<IGroupNode> root = makeGroup(u"Root");
    CComPtr<ISettingList> settings;
    EXPECT_EQ(root->get_SettingList(&settings), S_OK);
    EXPECT_EQ(settings->Append(setting), S_OK);
    own(config)->m_spDataTree = root;
  }
  std::vector<std::uint8_t> declaring(ULONG count) const {
    return setup_test::withDeclaredChoiceCount(savedBytes(config.p), choices, count);
  }
};

// "A*<=0,B=1,C=2": each choice's name, * when the default, < when current, and its value.
std::string choicesText(IChoiceList* list) {
  std::string text;
  EXPECT_EQ(walkList<IChoiceNode>(list,
                                  [&](IChoiceNode* choice) {
                                    SHORT value = -1;
                                    EXPECT_EQ(choice->get_CmosValue(&value), S_OK);
                                    text += (text.empty() ? "" : ",") + build_test::describeChoice(choice) +
                                            "=" + std::to_string(value);
                                    return S_OK;
                                  }),
            S_OK);
  return text;
}

constexpr char kStoredChoices[] = "A*<=0,B=1,C=2";

struct DeclaredChoicesCase {
  const char* name;
  ULONG declared;
  bool refusedAsTooMany;
};

class StoredChoiceList : public testing::TestWithParam<DeclaredChoicesCase> {};

// The count is read before any choice, so a list declaring more than any
// release makes is refused at once, whatever follows it.
TEST_P(StoredChoiceList, DeclaringMoreChoicesThanAReleaseMakesIsRefused) {
  const OneSettingConfig saved;
  const std::vector<std::uint8_t> record = saved.declaring(GetParam().declared);
  ASSERT_FALSE(record.empty());
  CComPtr<ICmos> config = newConfig();
  CComPtr<IGroupNode> before = newGroup();
  own(config)->m_spDataTree = before;
  const HRESULT hr = loadFrom(config.p, record);
  EXPECT_EQ(hr == QRN_E_TOO_MANY_CHOICES, GetParam().refusedAsTooMany) << std::hex << hr;
  if (GetParam().declared != 3) {
    EXPECT_TRUE(FAILED(hr));
    CComPtr<IGroupNode> after;
    ASSERT_EQ(config->get_DataTree(&after), S_OK);
    EXPECT_EQ(after.p, before.p);
  } else {
    EXPECT_EQ(hr, S_OK);
    CComPtr<IGroupNode> root;
    ASSERT_EQ(config->get_DataTree(&root), S_OK);
    ASSERT_NE(root.p, before.p);
    CSettingNode* mode = build_test::settingAt(root, "Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(choicesText(build_test::choicesOf(mode).p), kStoredChoices);
  }
  CComPtr<IChoiceList> list;
  ASSERT_EQ(CChoiceList::CreateInstance(&list), S_OK);
  const std::vector<std::uint8_t> listRecord =
      setup_test::withDeclaredChoiceCount(savedBytes(saved.choices.p), saved.choices, GetParam().declared);
  const HRESULT listLoad = loadFrom(list.p, listRecord);
  EXPECT_EQ(listLoad == QRN_E_TOO_MANY_CHOICES, GetParam().refusedAsTooMany);
  if (GetParam().declared == 3) {
    EXPECT_EQ(listLoad, S_OK);
    EXPECT_EQ(choicesText(list), kStoredChoices);
  }
}

constexpr auto kMostChoices = static_cast<ULONG>(ReleaseLimits::Choices);

INSTANTIATE_TEST_SUITE_P(Load, StoredChoiceList,
                         testing::Values(DeclaredChoicesCase{"AsStored", 3, false},
                                         DeclaredChoicesCase{"AsManyAsAReleaseMakes", kMostChoices, false},
                                         DeclaredChoicesCase{"OneMore", kMostChoices + 1, true},
                                         DeclaredChoicesCase{"AllOnes", 0xFFFFFFFFu, true}),
                         [](const auto& info) { return info.param.name; });

// The choices of one record count together, over all of its lists; the next
// record starts again from none.
TEST(StoredChoices, CountOverTheOutermostRecord) {
  const ULONG half = kMostChoices / 2;
  {
    const setup_record::StoredChoices record;
    EXPECT_TRUE(record.admit(half));
    {
      const setup_record::StoredChoices list;
      EXPECT_TRUE(list.admit(kMostChoices - half));
      EXPECT_FALSE(list.admit(1));
    }
    EXPECT_FALSE(record.admit(0));
  }
  const setup_record::StoredChoices next;
  EXPECT_TRUE(next.admit(kMostChoices));
  EXPECT_FALSE(next.admit(1));
}

}  // namespace
