// The boxes of a workspace that cannot be opened or saved name the file and
// the system's reason on a line of their own under their text, as the
// output boxes do, so that the user knows what to fix.

#include <sys/stat.h>

#include <QString>
#include <cerrno>
#include <filesystem>
#include <ostream>

#include "AppHarness.h"
#include "ServerDecorator.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "platform/HResult.h"
#include "platform/files/FileFailure.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;

const QString kFailedToOpenDocument = QStringLiteral("Failed to open document.");

enum class Unopenable { Missing, Folder };

struct OpenCase {
  const char* name;
  Unopenable kind;
  const char* reason;
};
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class OpenFailureBoxTest : public AppFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFailureBoxTest, Box233NamesTheFileAndTheReason) {
  const fs::path path = folder() / "workspace.qrw";
  if (GetParam().kind == Unopenable::Folder) fs::create_directories(path);
  ASSERT_TRUE(start());
  prompter.expectBox(kFailedToOpenDocument, MB_ICONERROR);
  prompter.expectBox(loadString(IDS_OPEN_FAILED) + "\n" + qstr(path) + ": " + GetParam().reason,
                     MB_ICONERROR);
  EXPECT_FALSE(app->openDocumentFile(qstr(path)));
  EXPECT_EQ(app->document(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenFailureBoxTest,
                         ::testing::Values(OpenCase{"Missing", Unopenable::Missing,
                                                    "No such file or directory"},
                                           OpenCase{"AFolder", Unopenable::Folder, "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Something at the path that is no file, a FIFO no one writes to, is refused
// by the server's read without the open waiting for a writer.
using FifoOpenTest = AppFixture;

TEST_F(FifoOpenTest, TheOpenDoesNotWaitForAWriter) {
  const fs::path path = folder() / "fifo.qrw";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ASSERT_TRUE(start());
  prompter.expectBox(loadString(IDS_OPEN_FAILED), MB_ICONERROR);
  EXPECT_FALSE(app->openDocumentFile(qstr(path)));
}

class SaveFailureBoxTest : public AppFixture {
 protected:
  // A started application with a new, modified workspace whose saves fail as `faults` say.
  void startFailingSaves(const ServerFaults& faults) {
    ASSERT_TRUE(start());
    newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
    ASSERT_TRUE(app->fileNew());
    app->document()->setModified(true);
    app->useServer(decorateServer(app->server(), faults));
  }
  // Save As to `path`, whose failure shows `box`.
  void saveAs(const QString& path, const QString& box) {
    prompter.expectSaveFile(path);
    prompter.expectBox(box, MB_ICONERROR);
    app->mainWindow()->action(ID_FILE_SAVE_AS)->trigger();
  }
};

TEST_F(SaveFailureBoxTest, ASaveAsOntoAFullDiskNamesTheFileAndTheReason) {
  ServerFaults faults;
  faults.saveWorkspace = STG_E_MEDIUMFULL;
  faults.saveFailureNoted = ENOSPC;
  startFailingSaves(faults);
  const QString path = qstr(folder() / "full.qrw");
  saveAs(path, loadString(IDS_SAVE_FAILED) + "\n" + path + ": No space left on device");
  EXPECT_TRUE(app->document()->isModified());
}

// What an earlier write left noted is not this save's reason.
TEST_F(SaveFailureBoxTest, AFailureNotedBeforeTheSaveIsNotNamed) {
  ServerFaults faults;
  faults.saveWorkspace = E_FAIL;
  startFailingSaves(faults);
  noteFileFailure("/media/earlier.ini", EROFS);
  saveAs(qstr(folder() / "other.qrw"), loadString(IDS_SAVE_FAILED));
}

}  // namespace
}  // namespace gui_test
