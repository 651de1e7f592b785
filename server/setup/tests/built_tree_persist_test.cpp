// A tree built from a builder-made release survives a save and a load whole.

#include <gtest/gtest.h>

#include "server/setup/tests/ConfigBuildTestSupport.h"
#include "server/setup/tests/SetupTestSupport.h"
#include "testing/builders/RealisticRelease.h"

using namespace build_test;

namespace {

// Every field of every setting that the tree view does not show.
std::string describeFields(IGroupNode* root) {
  std::string out;
  for (const PathedSetting& entry : allSettings(root)) {
    const auto* s = static_cast<const CSettingNode*>(entry.setting.p);
    out += entry.path + ":" + text(s->m_bstrVariableName.view()) + "," + guidToString(s->m_VariableGuid) +
           "," + std::to_string(s->m_ulVariableSize) + "," + std::to_string(s->m_sBitOffset) + "," +
           std::to_string(s->m_sBitSize) + "," + std::to_string(s->m_usBitMask) + "," +
           std::to_string(s->m_usDefaultValue) + "," + std::to_string(s->m_sAdvanced) + "," +
           std::to_string(s->m_bLockeable) + std::to_string(s->m_bHideable) + "," +
           std::to_string(s->m_usLockOffset) + "/" + std::to_string(s->m_usLockValue) + "/" +
           std::to_string(s->m_usLockWidth) + "," + std::to_string(s->m_usHideOffset) + "/" +
           std::to_string(s->m_usHideValue) + "/" + std::to_string(s->m_usHideWidth) + "," +
           std::to_string(s->m_usReserved1) + "/" + std::to_string(s->m_usReserved2) + "," +
           std::to_string(s->m_bLocked) + std::to_string(s->m_bHidden) + std::to_string(s->m_bNeedsReview) +
           "," + text(s->m_bstrHelpString.view()) + "\n";
  }
  return out;
}

}  // namespace

TEST(BuiltTreePersistence, SaveAndLoadKeepEveryFieldOfABuiltRelease) {
  const BuiltConfig built = buildFromBytes(fixture::RealisticRelease().bytes());
  ASSERT_EQ(built.buildResult, S_OK);
  // Some user state, so that it is carried too.
  std::vector<PathedSetting> settings = allSettings(built.root());
  ASSERT_GE(settings.size(), 3u);
  settings[0].setting->put_Locked(VARIANT_TRUE);
  settings[1].setting->put_Hidden(VARIANT_TRUE);
  settings[2].setting->put_NeedsReview(VARIANT_TRUE);

  ULARGE_INTEGER size{};
  ASSERT_EQ(CComQIPtr<IPersistStreamInit>(built.config)->GetSizeMax(&size), S_OK);
  const std::vector<std::uint8_t> saved = setup_test::savedBytes(built.config.p, TRUE);
  EXPECT_EQ(size.QuadPart, saved.size());
  EXPECT_EQ(setup_test::dirtyOf(built.config.p), S_FALSE);
  const CComPtr<ICmos> loaded = newConfig();
  ASSERT_EQ(setup_test::loadFrom(loaded.p, saved), S_OK);

  CComPtr<IGroupNode> loadedRoot;
  ASSERT_EQ(loaded->get_DataTree(&loadedRoot), S_OK);
  EXPECT_EQ(describeGroup(loadedRoot), describeGroup(built.root()));
  EXPECT_EQ(describeFields(loadedRoot), describeFields(built.root()));
  const auto* own = static_cast<const CConfig*>(loaded.p);
  ASSERT_EQ(own->VariableRecords().size(), built.own()->VariableRecords().size());
  for (std::size_t i = 0; i < own->VariableRecords().size(); ++i) {
    EXPECT_EQ(own->VariableRecords()[i].Name.view(), built.own()->VariableRecords()[i].Name.view());
    EXPECT_EQ(own->VariableRecords()[i].VendorGuid, built.own()->VariableRecords()[i].VendorGuid);
    EXPECT_EQ(own->VariableRecords()[i].Size, built.own()->VariableRecords()[i].Size);
  }
  EXPECT_EQ(own->m_ulNumVariableData, built.own()->m_ulNumVariableData);
  EXPECT_EQ(own->m_bValid, VARIANT_TRUE);
  // Clean after the load, and written again byte for byte as saved clean.
  EXPECT_EQ(setup_test::dirtyOf(loaded.p), S_FALSE);
  EXPECT_EQ(setup_test::savedBytes(loaded.p), setup_test::savedBytes(built.config.p));
}
