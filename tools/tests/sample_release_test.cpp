// The sample release the build wrote: a workspace built from it holds every
// component, the modules and the logo's picture, and saves and opens again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WorkspaceFixture.h"
#include "platform/ComBSTR.h"
#include "platform/TextCodec.h"
#include "server/common/ListWalk.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/TempFile.h"
#include "testing/builders/LogoPictures.h"
#include "testing/builders/SampleRelease.h"

namespace {

using ::testing::IsSupersetOf;

// Drives the workspace's COM interfaces with a map file from the folder that QRN_SAMPLE_DIR names
// at compile time. Each test makes its own workspace and passes that map file to InitSubsystems
// before it asks for a component. From there one test reads the components through their lists and
// trees, one changes the strings and dumps an image, and one saves, loads into a second workspace
// and compares the two. What the tests write goes beside a temporary file, not into the sample
// folder.
const std::filesystem::path kSampleFolder = QRN_SAMPLE_DIR;

CComBSTR sampleMapFile() {
  return CComBSTR((kSampleFolder / (std::string(fixture::kSampleReleaseName) + ".qrn")).u16string().c_str());
}

// A failed get_ChildList is only an EXPECT, since gtest's ASSERT macros return without a value and
// do not compile in a function that returns one. Each name is copied into the vector because its
// CComBSTR frees the string when the callback ends.
std::vector<std::u16string> childGroupNames(IGroupNode* group) {
  std::vector<std::u16string> names;
  CComPtr<IGroupList> children;
  EXPECT_EQ(group->get_ChildList(&children), S_OK);
  walkList<IGroupNode>(children.p, [&](IGroupNode* child) {
    CComBSTR name;
    child->get_Name(&name);
    names.emplace_back(name.view());
    return S_OK;
  });
  return names;
}

class SampleRelease : public modules_test::RegisteredComponents {};

TEST_F(SampleRelease, BuildsAWorkspaceWithEveryComponentTheModulesAndTheLogo) {
  CComPtr<IWorkspace> workspace = workspace_test::newWorkspace();
  ASSERT_EQ(workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, sampleMapFile()), S_OK);
  CComBSTR biosId;
  EXPECT_EQ(workspace->get_BIOSID(&biosId), S_OK);
  EXPECT_EQ(std::u16string(biosId.view()), utf8ToUtf16(fixture::kSampleBiosId));

  CComPtr<ICmos> cmos;
  ASSERT_EQ(workspace->get_Cmos(&cmos), S_OK);
  CComPtr<IGroupNode> root;
  ASSERT_EQ(cmos->get_DataTree(&root), S_OK);
  // Further groups in the tree do not fail this, but a missing one does; the string count below is
  // exact, so adding a string to the sample means changing that number.
  EXPECT_THAT(childGroupNames(root), IsSupersetOf({u"Main", u"Power"}));

  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  LONG strings = 0;
  EXPECT_EQ(smbios->get_Count(&strings), S_OK);
  EXPECT_EQ(strings, 8);

  CComPtr<ITherm> therm;
  ASSERT_EQ(workspace->get_Therm(&therm), S_OK);
  CComPtr<IThermGroup> fans;
  ASSERT_EQ(therm->get_DataTree(&fans), S_OK);
  VARIANT_BOOL hasGroups = VARIANT_FALSE;
  EXPECT_EQ(fans->get_HasChildren(&hasGroups), S_OK);
  EXPECT_EQ(hasGroups, VARIANT_TRUE);

  VARIANT_BOOL flexAvailable = VARIANT_FALSE;
  EXPECT_EQ(workspace->IsFlexAvailable(&flexAvailable), S_OK);
  EXPECT_EQ(flexAvailable, VARIANT_TRUE);
  CComPtr<IFlex> flex;
  ASSERT_EQ(workspace->get_Flex(&flex), S_OK);
  EXPECT_THAT(modules_test::listNames(flex), IsSupersetOf({u"Boot Logo", u"Board Badge", u"English",
                                                           u"Network Boot", u"Platform Security"}));
  CComPtr<IFlexLogoModule> logo = modules_test::logoOf(flex);
  ASSERT_TRUE(logo);
  // A new workspace starts from the defaults, without a picture; the image's
  // own picture comes back with its own state.
  CComPtr<IStream> picture;
  // S_FALSE is a success code, so only comparing the exact value tells "no picture" from a picture
  // delivered.
  EXPECT_EQ(logo->GetImage(&picture), S_FALSE);
  ASSERT_EQ(flex->UndoAllFlexChanges(), S_OK);
  // A CComPtr has to be empty before its address is passed as an out parameter, or a reference it
  // still held would be lost.
  picture.Release();
  ASSERT_EQ(logo->GetImage(&picture), S_OK);
  EXPECT_EQ(modules_test::bytesOfStream(picture),
            fixture::logoBmp(fixture::kSampleLogoWidth, fixture::kSampleLogoHeight));
}

TEST_F(SampleRelease, TakesAQuestionOfTheLongestLengthForEveryStringIntoItsFlashImage) {
  CComPtr<IWorkspace> workspace = workspace_test::newWorkspace();
  ASSERT_EQ(workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, sampleMapFile()), S_OK);
  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  const CComBSTR question(std::u16string(69, u'?').c_str());
  CComPtr<ISmbiosNode> node;
  ASSERT_EQ(smbios->GetFirst(&node), S_OK);
  // The walk ends when GetNext succeeds but leaves node null, so the end of the list has to be
  // S_OK too. The counter i only tells which string failed.
  for (int i = 0; node; ++i) {
    ASSERT_EQ(node->put_Prompt(VARIANT_TRUE), S_OK) << i;
    ASSERT_EQ(node->put_Value(question), S_OK) << i;
    node.Release();
    ASSERT_EQ(smbios->GetNext(&node), S_OK);
  }
  // The file itself stays unused; only its folder matters, as the place for the image.
  const fixture::TempFile anchor({}, "anchor");
  const std::filesystem::path image = anchor.path().parent_path() / "sample.bio";
  EXPECT_EQ(workspace->DumpBio(CComBSTR(image.u16string().c_str()), SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX),
            S_OK);
  EXPECT_TRUE(std::filesystem::exists(image));
}

TEST_F(SampleRelease, WorkspaceSavesAndOpensAgainEqual) {
  CComPtr<IWorkspace> workspace = workspace_test::newWorkspace();
  ASSERT_EQ(workspace->InitSubsystems(SUB_SYS_MASK_OFFERED, sampleMapFile()), S_OK);
  const fixture::TempFile anchor({}, "anchor");
  const std::u16string file = (anchor.path().parent_path() / "sample.qrw").u16string();
  ASSERT_EQ(SaveWorkspaceFile(workspace_test::implOf(workspace), file.c_str()), S_OK);
  // Both sides of the last comparison are serialized from memory, so it compares the state of the
  // two workspaces and not the bytes of the file on disk.
  const std::vector<std::uint8_t> saved = workspace_test::savedBytes(workspace);

  // This workspace gets no InitSubsystems call, so what it holds after loading comes from the file
  // and not from the map file.
  CComPtr<IWorkspace> opened = workspace_test::newWorkspace();
  ASSERT_EQ(LoadWorkspaceFile(workspace_test::implOf(opened), file.c_str()), S_OK);
  VARIANT_BOOL flexAvailable = VARIANT_FALSE;
  EXPECT_EQ(opened->IsFlexAvailable(&flexAvailable), S_OK);
  EXPECT_EQ(flexAvailable, VARIANT_TRUE);
  EXPECT_EQ(workspace_test::savedBytes(opened), saved);
}

}  // namespace
