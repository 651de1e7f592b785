// The customised flash image, read back by the engine's own image reader:
// the module selection each mask asks for, the setup and SMBIOS variables
// laid in, and the workspace's modules as they were before the call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageReadBack.h"
#include "OutputFixture.h"
#include "testing/builders/RealisticRelease.h"

namespace workspace_test {
namespace {

// Has DumpBio write custom.bio from a workspace, parses the result and compares its module
// selection and variables with two sources: what the workspace holds, for parts the mask names,
// and the stored release.bio, for the rest. The release image is therefore read before the first
// dump and kept as the baseline. Further tests cover the second setup record, long SMBIOS
// questions and refused calls. Where a comparison could pass without any change having been made,
// a check that the two sides differ goes with it.
class WorkspaceBioOutput : public modules_test::RegisteredComponents {};

struct BioMaskCase {
  const char* name;
  LONG mask;
  bool workspaceModules;  // else the release's own selection
  // False means the variables must equal those of the stored release, not that they are missing.
  // The setup flag covers both "Setup" and "Extra".
  bool setup, smbios;     // variables laid in
};

TEST_F(WorkspaceBioOutput, ImageCarriesWhatTheMaskAsksForAndTheModulesStayAsTheyWere) {
  const BioMaskCase cases[] = {
      {"modules, setup and SMBIOS", SUB_SYS_MASK_FLEX | SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS, true, true,
       true},
      {"setup without modules", SUB_SYS_MASK_CMOS, false, true, false},
      {"modules only", SUB_SYS_MASK_FLEX, true, false, false},
      {"SMBIOS and the fan control, which writes nothing", SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL, false,
       false, true},
  };
  ReleaseFolder release;
  const auto stored = imageAt(release.folder() / "release.bio");
  ASSERT_NE(stored, nullptr);
  CComPtr<IWorkspace> workspace = changedWorkspace(release);
  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  const ModuleState before = moduleStateOf(workspace);
  // If both selections were equal, the check below could not tell a row that takes the workspace's
  // modules from one that keeps the release's.
  ASSERT_NE(before.selected, selectedIn(*stored)) << "the workspace must differ from the release";

  for (const BioMaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows write to the same path. The first lays in the SMBIOS strings and the second expects
    // the stored ones again, so an image must start from the release and not from the previous
    // output.
    const std::filesystem::path file = release.folder() / "custom.bio";
    ASSERT_EQ(workspace->DumpBio(wide(file), c.mask), S_OK);
    const auto image = imageAt(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(selectedIn(*image), c.workspaceModules ? before.selected : selectedIn(*stored));

    for (const char16_t* name : {u"Setup", u"Extra"}) {
      // The two variables belong to different vendors, and a lookup needs the vendor as well as
      // the name. The string_view makes this a comparison of text; the bare pointers would compare
      // addresses.
      const GUID vendor = std::u16string_view(name) == u"Setup" ? fixture::RealisticRelease::kSetupStore
                                                                : fixture::RealisticRelease::kExtraStore;
      EXPECT_EQ(contentsOf(*image, vendor, name), c.setup ? setupVariableExpected(workspace, *stored, name)
                                                          : contentsOf(*stored, vendor, name));
    }
    // The release's record of the second setup copy is of another vendor: left as stored.
    EXPECT_EQ(contentsOf(*image, fixture::kSetupVendor, u"OemDefault"),
              contentsOf(*stored, fixture::kSetupVendor, u"OemDefault"));

    // The first two strings hold a value and a question; the third is empty and writes nothing.
    const struct {
      std::size_t position;
      // The explicit lengths keep the closing zero byte, which is part of the variable: "Board X"
      // is 7 characters and 8 bytes, "Product name?" 13 and 14.
      std::string written;
    } strings[] = {{0, std::string("Board X\0", 8)}, {1, std::string("Product name?\0", 14)}, {2, ""}};
    for (const auto& string : strings) {
      const std::u16string name = smbiosVariableName(smbios_test::nodeAt(smbios, string.position));
      EXPECT_EQ(contentsOf(*image, fixture::kSmbiosVendor, name),
                c.smbios && !string.written.empty() ? Bytes(string.written.begin(), string.written.end())
                                                    : contentsOf(*stored, fixture::kSmbiosVendor, name))
          << string.position;
    }

    // Checked after each row, because a dump with the release's own selection must not leave that
    // selection behind in the workspace.
    EXPECT_EQ(moduleStateOf(workspace), before);
  }
}

// The copy depends on the vendor as well as the name: in the test above the same "Setup" record
// under the release's own vendor leaves OemDefault as stored.
TEST_F(WorkspaceBioOutput, TheMainSetupRecordIsWrittenAgainAsOemDefault) {
  ReleaseFolder release;
  const auto stored = imageAt(release.folder() / "release.bio");
  ASSERT_NE(stored, nullptr);
  CComPtr<IWorkspace> workspace = changedWorkspace(release);
  CComPtr<ICmos> cmos;
  ASSERT_EQ(workspace->get_Cmos(&cmos), S_OK);
  // The firmware's main setup variable is "Setup" of its own vendor; the
  // generated release's record and its settings are given that vendor.
  std::vector<VariableRecord>& records = static_cast<CConfig*>(cmos.p)->m_VariableRecords;
  ASSERT_EQ(records.at(0).Name.view(), u"Setup");
  records[0].VendorGuid = fixture::kSetupVendor;
  CComPtr<IGroupNode> root;
  ASSERT_EQ(cmos->get_DataTree(&root), S_OK);
  for (const build_test::PathedSetting& entry : build_test::allSettings(root)) {
    CSettingNode* setting = static_cast<CSettingNode*>(entry.setting.p);
    // Only settings of the main store move to the new vendor along with their record; those of
    // other variables keep theirs.
    if (setting->m_VariableGuid == fixture::RealisticRelease::kSetupStore)
      setting->m_VariableGuid = fixture::kSetupVendor;
  }
  const std::filesystem::path file = release.folder() / "custom.bio";
  ASSERT_EQ(workspace->DumpBio(wide(file), SUB_SYS_MASK_CMOS), S_OK);
  const auto image = imageAt(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(contentsOf(*image, fixture::kSetupVendor, u"Setup"),
            setupVariableExpected(workspace, *stored, u"Setup"));
  EXPECT_EQ(contentsOf(*image, fixture::kSetupVendor, u"OemDefault"),
            setupVariableExpected(workspace, *stored, u"Setup", u"OemDefault"));
  // Without this the comparison above could pass on a stored record that already held the expected
  // bytes.
  EXPECT_NE(contentsOf(*image, fixture::kSetupVendor, u"OemDefault"),
            contentsOf(*stored, fixture::kSetupVendor, u"OemDefault"));
  // After the change no record names this vendor for "Setup", so the variable in the image must
  // stay untouched.
  EXPECT_EQ(contentsOf(*image, fixture::RealisticRelease::kSetupStore, u"Setup"),
            contentsOf(*stored, fixture::RealisticRelease::kSetupStore, u"Setup"));
}

TEST_F(WorkspaceBioOutput, QuestionsOfEveryLengthAllowedGoIntoTheImageWhole) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  // The longest question beside a question longer than a version string's
  // 23 characters and one longer than any string's 31.
  const std::u16string longest(69, u'Q');
  // These are 44, 29 and 69 characters long. They pair by index with the positions below, so the
  // 29-character one goes to the string at position 2.
  const std::u16string questions[] = {u"Which manufacturer should the system report?",
                                      u"Which version is this system?", longest};
  const std::size_t positions[] = {0, 2, 7};
  for (std::size_t i = 0; i < 3; ++i) {
    CComPtr<ISmbiosNode> node = smbios_test::nodeAt(smbios, positions[i]);
    // The node is marked as a question first, so it already is one when the long text arrives.
    ASSERT_EQ(node->put_Prompt(VARIANT_TRUE), S_OK);
    ASSERT_EQ(node->put_Value(CComBSTR(questions[i].c_str())), S_OK);
  }
  const std::filesystem::path file = release.folder() / "custom.bio";
  ASSERT_EQ(workspace->DumpBio(wide(file), SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX), S_OK);
  const auto image = imageAt(file);
  ASSERT_NE(image, nullptr);
  for (std::size_t i = 0; i < 3; ++i) {
    Bytes written;
    // The questions are plain ASCII, so cutting each unit to one byte loses nothing. With the
    // closing zero the longest becomes 70 bytes, and a shortened or padded variable would not
    // compare equal.
    for (char16_t unit : questions[i]) written.push_back(static_cast<std::uint8_t>(unit));
    written.push_back(0);
    EXPECT_EQ(contentsOf(*image, fixture::kSmbiosVendor,
                         smbiosVariableName(smbios_test::nodeAt(smbios, positions[i]))),
              written)
        << i;
  }
}

// An image without modules and a workspace not yet built give E_FAIL, the latter even for mask 0.
// A component the workspace does not hold and an empty path give E_INVALIDARG.
TEST_F(WorkspaceBioOutput, RefusalsChangeNothingAndWriteNoFile) {
  ReleaseFolder plain(fixture::flashPlainImage());
  // The later workspace is pointed at this path too, so the single existence check at the end
  // covers each call that names a file.
  const std::filesystem::path file = plain.folder() / "custom.bio";
  CComPtr<IWorkspace> noModuleImage = builtWorkspace(plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  EXPECT_EQ(noModuleImage->DumpBio(wide(file), SUB_SYS_MASK_CMOS), E_FAIL);
  CComPtr<IWorkspace> notBuilt = newWorkspace();
  EXPECT_EQ(notBuilt->DumpBio(wide(file), 0), E_FAIL);

  ReleaseFolder release;
  CComPtr<IWorkspace> setupOnly = builtWorkspace(release, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX);
  const ModuleState before = moduleStateOf(setupOnly);
  EXPECT_EQ(setupOnly->DumpBio(wide(file), SUB_SYS_MASK_SMBIOS), E_INVALIDARG);
  EXPECT_EQ(setupOnly->DumpBio(CComBSTR(u""), SUB_SYS_MASK_CMOS), E_INVALIDARG);
  EXPECT_EQ(moduleStateOf(setupOnly), before);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace workspace_test
