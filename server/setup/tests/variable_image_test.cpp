// The data and mask images of the setup variables: where each setting writes
// its value and its lock and hide marks, the walk order, and the records the
// flash image writer takes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "server/setup/GroupNode.h"
#include "server/setup/tests/VariableImageTestSupport.h"

using namespace image_test;

namespace {

TEST(VariableImage, ValueIsWrittenLeastSignificantByteFirstWithItsMask) {
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 8);
  tree.addSetting(tree.root, 0x0102, 5, 2);
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK);
  EXPECT_EQ(images.data, bytesWith(8, {{5, 0x02}, {6, 0x01}}));
  EXPECT_EQ(images.mask, bytesWith(8, {{5, 0xFF}, {6, 0xFF}}));
}

TEST(VariableImage, BytesPastTheSecondOfAValueAreZero) {
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 4);
  tree.addSetting(tree.root, static_cast<SHORT>(0xABCD), 0, 3);
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK);
  EXPECT_EQ(images.data, bytesWith(4, {{0, 0xCD}, {1, 0xAB}}));
  EXPECT_EQ(images.mask, bytesWith(4, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}}));
}

// The lock and hide marks: written (mask 0xFF) only when the release allows
// them with exactly -1; their value only when the user set the mark.
struct MarkCase {
  const char* what;
  bool hide;  // else lock
  VARIANT_BOOL allowed;
  VARIANT_BOOL set;
  std::vector<BYTE> data;
  std::vector<BYTE> mask;
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.what; }
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, FollowAllowedAndSetFlags) {
  const MarkCase& c = GetParam();
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 6);
  CSettingNode* setting = tree.addSetting(tree.root, 0x07, 0, 1);
  if (c.hide) {
    setting->m_bHideable = c.allowed;
    setting->m_bHidden = c.set;
    setting->m_usHideOffset = 3;
    setting->m_usHideWidth = 2;
    setting->m_usHideValue = 0x0201;
  } else {
    setting->m_bLockeable = c.allowed;
    setting->m_bLocked = c.set;
    setting->m_usLockOffset = 3;
    setting->m_usLockWidth = 2;
    setting->m_usLockValue = 0x0201;
  }
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK);
  EXPECT_EQ(images.data, c.data) << c.what;
  EXPECT_EQ(images.mask, c.mask) << c.what;
}

const std::vector<BYTE> kValueOnlyData = bytesWith(6, {{0, 0x07}});
const std::vector<BYTE> kValueOnlyMask = bytesWith(6, {{0, 0xFF}});
const std::vector<BYTE> kMarkData = bytesWith(6, {{0, 0x07}, {3, 0x01}, {4, 0x02}});
const std::vector<BYTE> kMarkMask = bytesWith(6, {{0, 0xFF}, {3, 0xFF}, {4, 0xFF}});

INSTANTIATE_TEST_SUITE_P(
    LockAndHide, Marks,
    ::testing::Values(
        MarkCase{"locked", false, VARIANT_TRUE, VARIANT_TRUE, kMarkData, kMarkMask},
        MarkCase{"lockable, not locked: mark cleared", false, VARIANT_TRUE, VARIANT_FALSE, kValueOnlyData,
                 kMarkMask},
        MarkCase{"locked, not lockable", false, VARIANT_FALSE, VARIANT_TRUE, kValueOnlyData, kValueOnlyMask},
        MarkCase{"lockable 1 is not -1", false, 1, VARIANT_TRUE, kValueOnlyData, kValueOnlyMask},
        MarkCase{"hidden", true, VARIANT_TRUE, VARIANT_TRUE, kMarkData, kMarkMask},
        MarkCase{"hideable, not hidden: mark cleared", true, VARIANT_TRUE, VARIANT_FALSE, kValueOnlyData,
                 kMarkMask},
        MarkCase{"hidden, not hideable", true, VARIANT_FALSE, VARIANT_TRUE, kValueOnlyData, kValueOnlyMask},
        MarkCase{"hidden 1 counts as set", true, VARIANT_TRUE, 1, kMarkData, kMarkMask}));

// Every mark lies wholly inside its variable or is left out.
struct OutsideCase {
  const char* what;
  SHORT valueOffset;
  SHORT valueWidth;
  USHORT lockOffset;
  USHORT lockWidth;
  std::vector<BYTE> mask;
  friend void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.what; }
};

class MarksOutsideTheVariable : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(MarksOutsideTheVariable, AreSkippedAndTheRestIsWritten) {
  const OutsideCase& c = GetParam();
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 4);
  CSettingNode* setting = tree.addSetting(tree.root, 0x11, c.valueOffset, c.valueWidth);
  setting->m_bLockeable = VARIANT_TRUE;
  setting->m_usLockOffset = c.lockOffset;
  setting->m_usLockWidth = c.lockWidth;
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK) << c.what;
  EXPECT_EQ(images.mask, c.mask) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MarksOutsideTheVariable,
    ::testing::Values(OutsideCase{"value at a negative offset", -1, 2, 3, 1, bytesWith(4, {{3, 0xFF}})},
                      OutsideCase{"value running past the end", 3, 2, 0, 1, bytesWith(4, {{0, 0xFF}})},
                      OutsideCase{"lock running past the end", 0, 1, 2, 3, bytesWith(4, {{0, 0xFF}})},
                      OutsideCase{"lock starting at the end", 0, 1, 4, 1, bytesWith(4, {{0, 0xFF}})},
                      OutsideCase{"value ending exactly at the end", 2, 2, 0, 1,
                                  bytesWith(4, {{0, 0xFF}, {2, 0xFF}, {3, 0xFF}})}));

TEST(VariableImage, SettingWithoutACurrentChoiceIsSkippedAndItsGroupGoesOn) {
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 4);
  CComPtr<IGroupNode> child = tree.addGroup(tree.root, u"Child");
  tree.addSetting(tree.root, 0x44, 0, 1, /*current=*/false);
  tree.addSetting(tree.root, 0x55, 1, 1);
  tree.addSetting(child, 0x66, 2, 1, /*current=*/false);
  tree.addSetting(child, 0x77, 3, 1);
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK);
  EXPECT_EQ(images.data, bytesWith(4, {{1, 0x55}, {3, 0x77}}));
  EXPECT_EQ(images.mask, bytesWith(4, {{1, 0xFF}, {3, 0xFF}}));
}

TEST(VariableImage, ChildGroupsAreWrittenBeforeTheirParentsSettingsAndTheLaterWins) {
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 2);
  tree.addSetting(tree.root, 0x01, 0, 1);  // parent: written after the child, wins byte 0
  tree.addSetting(tree.root, 0x02, 1, 1);
  tree.addSetting(tree.root, 0x03, 1, 1);  // later setting of the same group wins byte 1
  CComPtr<IGroupNode> child = tree.addGroup(tree.root, u"Child");
  tree.addSetting(child, 0x09, 0, 1);
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK);
  EXPECT_EQ(images.data, bytesWith(2, {{0, 0x01}, {1, 0x03}}));
}

TEST(VariableImage, OnlySettingsOfTheSameVendorGuidAndNameAreWritten) {
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 4);
  tree.addVariable(kStore, u"Extra", 4);
  tree.addVariable(kOtherStore, u"Setup", 4);
  tree.addSetting(tree.root, 0x11, 0, 1, true, kStore, u"Setup");
  tree.addSetting(tree.root, 0x22, 1, 1, true, kStore, u"Extra");
  tree.addSetting(tree.root, 0x33, 2, 1, true, kOtherStore, u"Setup");
  tree.addSetting(tree.root, 0x44, 3, 1, true, kStore, u"setup");  // names compare case by case
  EXPECT_EQ(tree.images(0).data, bytesWith(4, {{0, 0x11}}));
  EXPECT_EQ(tree.images(1).data, bytesWith(4, {{1, 0x22}}));
  EXPECT_EQ(tree.images(2).data, bytesWith(4, {{2, 0x33}}));
}

TEST(VariableImage, WalkRefusesNullImages) {
  ImageTree tree;
  CSettingNode* setting = tree.addSetting(tree.root, 1, 0, 1);
  BYTE bytes[1] = {};
  EXPECT_EQ(setting->WriteVariableImage(nullptr, bytes, 1), E_POINTER);
  EXPECT_EQ(setting->WriteVariableImage(bytes, nullptr, 1), E_POINTER);
  EXPECT_EQ(setup_test::impl(tree.root.p)->BuildVariableImage(kStore, nullptr, nullptr, bytes, 1), E_POINTER);
}

TEST(VariableImageRecord, HandsOutImagesNameAndGuidCopies) {
  ImageTree tree;
  tree.addVariable(kOtherStore, u"Extra", 3);
  tree.addSetting(tree.root, 0x5A, 2, 1, true, kOtherStore, u"Extra");
  ULONG count = 0;
  ASSERT_EQ(tree.own()->GetVariableCount(&count), S_OK);
  EXPECT_EQ(count, 1u);

  BYTE* data = nullptr;
  BYTE* mask = nullptr;
  ULONG size = 0;
  OLECHAR* name = nullptr;
  ULONG nameSize = 0;
  GUID* guid = nullptr;
  ASSERT_EQ(tree.own()->GetVariableImage(0, &data, &mask, &size, &name, &nameSize, &guid), S_OK);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::vector<BYTE>(data, data + size), bytesWith(3, {{2, 0x5A}}));
  EXPECT_EQ(std::vector<BYTE>(mask, mask + size), bytesWith(3, {{2, 0xFF}}));
  EXPECT_EQ(std::u16string(name), u"Extra");
  EXPECT_EQ(nameSize, 12u);
  EXPECT_EQ(*guid, kOtherStore);
  CoTaskMemFree(data);
  CoTaskMemFree(mask);
  CoTaskMemFree(name);
  CoTaskMemFree(guid);
}

TEST(VariableImageRecord, WithoutATreeTheImagesAreZero) {
  ImageTree tree;
  tree.own()->m_spDataTree.Release();
  tree.addVariable(kStore, u"Setup", 2);
  const Images images = tree.images();
  ASSERT_EQ(images.result, S_OK);
  EXPECT_EQ(images.data, bytesWith(2, {}));
  EXPECT_EQ(images.mask, bytesWith(2, {}));
}

TEST(VariableImageRecord, RefusesAnIndexPastTheRecordsAndNullOutPointers) {
  ImageTree tree;
  tree.addVariable(kStore, u"Setup", 2);
  EXPECT_EQ(tree.images(1).result, E_INVALIDARG);
  BYTE* data = nullptr;
  BYTE* mask = nullptr;
  ULONG size = 0;
  OLECHAR* name = nullptr;
  ULONG nameSize = 0;
  GUID* guid = nullptr;
  CConfig* config = tree.own();
  EXPECT_EQ(config->GetVariableImage(0, nullptr, &mask, &size, &name, &nameSize, &guid), E_INVALIDARG);
  EXPECT_EQ(config->GetVariableImage(0, &data, nullptr, &size, &name, &nameSize, &guid), E_INVALIDARG);
  EXPECT_EQ(config->GetVariableImage(0, &data, &mask, nullptr, &name, &nameSize, &guid), E_INVALIDARG);
  EXPECT_EQ(config->GetVariableImage(0, &data, &mask, &size, nullptr, &nameSize, &guid), E_INVALIDARG);
  EXPECT_EQ(config->GetVariableImage(0, &data, &mask, &size, &name, nullptr, &guid), E_INVALIDARG);
  EXPECT_EQ(config->GetVariableImage(0, &data, &mask, &size, &name, &nameSize, nullptr), E_INVALIDARG);
  EXPECT_TRUE(FAILED(config->GetVariableCount(nullptr)));
}

struct OemCase {
  const char* what;
  GUID guid;
  const char16_t* name;
  BOOL found;
  friend void PrintTo(const OemCase& c, std::ostream* os) { *os << c.what; }
};

constexpr GUID kSetupVendor = makeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");

class OemDefault : public ::testing::TestWithParam<OemCase> {};

TEST_P(OemDefault, CopiesOnlyTheMainSetupVariable) {
  const OemCase& c = GetParam();
  GUID* guid = nullptr;
  OLECHAR* name = nullptr;
  ULONG nameSize = 0;
  BOOL found = 7;
  ASSERT_EQ(CConfig::GetOemDefaultVariable(c.guid, c.name, &guid, &name, &nameSize, &found), S_OK);
  EXPECT_EQ(found, c.found) << c.what;
  if (c.found) {
    ASSERT_NE(guid, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*guid, kSetupVendor);
    EXPECT_EQ(std::u16string(name), u"OemDefault");
    EXPECT_EQ(nameSize, 22u);
  } else {
    EXPECT_EQ(guid, nullptr);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(nameSize, 0u);
  }
  CoTaskMemFree(guid);
  CoTaskMemFree(name);
}

INSTANTIATE_TEST_SUITE_P(Variables, OemDefault,
                         ::testing::Values(OemCase{"main setup variable", kSetupVendor, u"Setup", TRUE},
                                           OemCase{"other case", kSetupVendor, u"setup", FALSE},
                                           OemCase{"longer name", kSetupVendor, u"Setup2", FALSE},
                                           OemCase{"other vendor", kStore, u"Setup", FALSE},
                                           OemCase{"null name", kSetupVendor, nullptr, FALSE}));

TEST(OemDefault, RefusesNullOutPointers) {
  GUID* guid = nullptr;
  OLECHAR* name = nullptr;
  ULONG nameSize = 0;
  BOOL found = FALSE;
  EXPECT_EQ(CConfig::GetOemDefaultVariable(kSetupVendor, u"Setup", nullptr, &name, &nameSize, &found),
            E_POINTER);
  EXPECT_EQ(CConfig::GetOemDefaultVariable(kSetupVendor, u"Setup", &guid, nullptr, &nameSize, &found),
            E_POINTER);
  EXPECT_EQ(CConfig::GetOemDefaultVariable(kSetupVendor, u"Setup", &guid, &name, nullptr, &found), E_POINTER);
  EXPECT_EQ(CConfig::GetOemDefaultVariable(kSetupVendor, u"Setup", &guid, &name, &nameSize, nullptr),
            E_POINTER);
}

}  // namespace
