// When the server cannot be created because the registry file is refused,
// the start-up box and the box of a workspace that cannot be opened add what
// was refused, why, and what to do; a profile that cannot be written names
// its file and the system's reason.

#include <sys/stat.h>

#include <QString>
#include <filesystem>
#include <string>

#include "AppHarness.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/HResult.h"
#include "platform/Registry.h"
#include "platform/RegistryTrust.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;

class RefusedRegistryTest : public AppFixture {
 protected:
  // Makes the folder of the user's registry file one that others may write,
  // so the file is refused; answers the platform's words for the refusal.
  QString refuseTheRegistry() {
    EXPECT_EQ(::chmod(folder().c_str(), 0777), 0);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    const QString refusal = QString::fromStdString(takeRegistryRefusal());
    EXPECT_TRUE(refusal.contains(qstr(folder()))) << refusal.toStdString();
    return refusal;
  }
};

TEST_F(RefusedRegistryTest, TheStartUpBoxSaysWhichFileWasRefusedAndWhy) {
  const QString refusal = refuseTheRegistry();
  prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE) + "\n" + refusal, MB_ICONERROR);
  ASSERT_TRUE(start());
  EXPECT_TRUE(app->startupFailed());
}

TEST_F(RefusedRegistryTest, TheBoxOfAWorkspaceThatCannotBeOpenedSaysItToo) {
  const QString path = savedWorkspace();
  const QString refusal = refuseTheRegistry();
  prompter.expectBox(loadString(IDS_OPEN_FAILED) + "\n" + refusal, MB_ICONERROR);
  EXPECT_FALSE(start(path));
}

// A refusal mended before the start is not the cause of a later failure to
// create the server: the box says only what failed.
TEST_F(RefusedRegistryTest, AnOlderRefusalIsNotGivenAsTheCause) {
  refuseTheRegistry();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
  ASSERT_EQ(::chmod(folder().c_str(), 0700), 0);
  registerServer(false);
  prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  ASSERT_TRUE(start());
  EXPECT_TRUE(app->startupFailed());
}

using ProfileBoxTest = AppFixture;

TEST_F(ProfileBoxTest, AProfileThatCannotBeWrittenNamesItsFileAndTheReason) {
  fs::create_directories(profileFile());  // a folder where the file goes
  ASSERT_TRUE(start());
  prompter.expectBox(loadString(IDS_ERROR_APP_CLOSE) + "\n" + qstr(profileFile()) + ": Is a directory",
                     MB_ICONERROR);
  finish();
}

}  // namespace
}  // namespace gui_test
