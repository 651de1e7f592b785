// A save the disk cannot take: the old file stays, and so does every flag
// that says the workspace holds changes to save; the failure is noted with
// the file and its reason.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "ServerFixture.h"
#include "platform/Persist.h"
#include "platform/files/FileFailure.h"
#include "testing/ScopedFileSizeLimit.h"

namespace server_test {
namespace {

using modules_test::readFile;

class ServerSaveFailureTest : public ServerOverReleases {};

struct Component {
  const char* name;
  CComPtr<IUnknown> object;
};

// The workspace and its four components, each asked as the workspace asks them.
std::vector<Component> componentsOf(IWorkspace* workspace) {
  CComPtr<ICmos> cmos;
  CComPtr<ISmbiosList> smbios;
  CComPtr<ITherm> therm;
  EXPECT_EQ(workspace->get_Cmos(&cmos), S_OK);
  EXPECT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  EXPECT_EQ(workspace->get_Therm(&therm), S_OK);
  return {{"workspace", workspace},
          {"setup", cmos.p},
          {"SMBIOS", smbios.p},
          {"fan control", therm.p},
          {"modules", flexOf(workspace).p}};
}

bool isDirty(IUnknown* object) {
  CComPtr<IPersistStreamInit> persist;
  EXPECT_EQ(object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  return persist && persist->IsDirty() == S_OK;
}

bool requiresSave(IWorkspace* workspace) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(workspace->get_RequiresSave(&answer), S_OK);
  return answer != VARIANT_FALSE;
}

TEST_F(ServerSaveFailureTest, AFullDiskLeavesTheOldFileAndEveryFlagToSave) {
  CComPtr<IWorkspace> workspace = created(releases.first());
  const CComBSTR file = releases.path("saved.qrw");
  ASSERT_EQ(server->SaveWorkspace(workspace, file), S_OK);
  const std::vector<std::uint8_t> before = readFile(releases.folder() / "saved.qrw");
  ASSERT_FALSE(requiresSave(workspace));

  // One change in each component, and one of the workspace's own.
  chooseAnotherChoice(settingNamed(workspace, u"Language"));
  ASSERT_EQ(firstSmbiosNode(workspace)->put_Value(CComBSTR(u"Board 9")), S_OK);
  const CComPtr<IThermSetting> fan = firstRangeSetting(workspace);
  ASSERT_EQ(fan->put_Value(CComVariant(anotherAllowedValue(fan))), S_OK);
  ASSERT_EQ(flexOf(workspace)->put_IsDirty(VARIANT_TRUE), S_OK);
  ASSERT_EQ(server->ChangeWorkspace(workspace, SUB_SYS_MASK_OFFERED), S_OK);
  const std::vector<Component> components = componentsOf(workspace);

  {
    const fixture::ScopedFileSizeLimit limit(before.size() / 2);
    EXPECT_EQ(server->SaveWorkspace(workspace, file), STG_E_MEDIUMFULL);
  }
  // The box that tells of it names the file and the system's own reason.
  const std::optional<FileFailure> noted = takeFileFailure();
  ASSERT_TRUE(noted);
  EXPECT_EQ(noted->path, (releases.folder() / "saved.qrw").string());
  EXPECT_EQ(noted->error, EFBIG);
  EXPECT_EQ(readFile(releases.folder() / "saved.qrw"), before);
  EXPECT_TRUE(requiresSave(workspace));
  for (const Component& component : components) EXPECT_TRUE(isDirty(component.object)) << component.name;

  ASSERT_EQ(server->SaveWorkspace(workspace, file), S_OK);
  EXPECT_FALSE(requiresSave(workspace));
  for (const Component& component : components) EXPECT_FALSE(isDirty(component.object)) << component.name;
  EXPECT_NE(readFile(releases.folder() / "saved.qrw"), before);
}

}  // namespace
}  // namespace server_test
