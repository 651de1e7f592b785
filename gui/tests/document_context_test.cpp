// The document on a context of its own, without the application: it reaches
// the workspace only through the context's server, takes its folders from the
// context's settings, leaves its files with the context's history, and asks
// the context to close when the server cannot close the workspace.

#include <QFileInfo>
#include <memory>

#include "GuiFixture.h"
#include "ServerDecorator.h"
#include "StandaloneContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

class DocumentContextTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_TRUE(SUCCEEDED(registered.CoCreateInstance(CLSID_Server)));
    ServerFaults faults;
    faults.closeWorkspace = E_FAIL;
    context = std::make_unique<StandaloneContext>(AppServices{prompter, dialogs, help},
                                                  decorateServer(registered, faults, calls));
  }
  void TearDown() override {
    prompter.verifyAllAsked();
    context.reset();
    registered.Release();
    GuiFixture::TearDown();
  }

  CComPtr<IServer> registered;
  std::shared_ptr<ServerCalls> calls = std::make_shared<ServerCalls>();
  std::unique_ptr<StandaloneContext> context;
};

TEST_F(DocumentContextTest, CreatesSavesAndClosesThroughTheContext) {
  const QString workspaces = qstr(folder());
  context->settings().workspaceDefaultDir = workspaces;
  QrnDoc document(*context, *context, QStringLiteral("Untitled1"));
  ASSERT_TRUE(document.createWorkspace(release(Release::Plain), SUB_SYS_MASK_CMOS));
  EXPECT_EQ(document.pathName(), workspaces + QStringLiteral("/Untitled1"));

  const QString path = workspaces + QStringLiteral("/saved.qrw");
  prompter.expectSaveFile(path);
  ASSERT_TRUE(document.fileSaveAs());
  EXPECT_EQ(prompter.asked().back().initialFolder, workspaces);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(context->recentFiles, QStringList{path});

  // Only the context's server fails the close: the document asked that one.
  prompter.expectBox(loadString(IDS_CLOSE_WORKSPACE_FAILED), MB_ICONERROR);
  EXPECT_FALSE(document.onCloseDocument());
  EXPECT_EQ(calls->closeWorkspace, 1);
  EXPECT_EQ(context->closes, 1);
  EXPECT_EQ(context->closesAfterError, 0);
}

TEST_F(DocumentContextTest, OpensAWorkspaceAndTellsOfAFileThatIsNone) {
  const QString path = qstr(folder() / "opened.qrw");
  CComPtr<IWorkspace> made;
  ASSERT_TRUE(SUCCEEDED(registered->NewWorkspace(SUB_SYS_MASK_CMOS, toBstr(release(Release::Plain)), &made)));
  ASSERT_TRUE(SUCCEEDED(registered->SaveWorkspace(made, toBstr(path))));
  ASSERT_TRUE(SUCCEEDED(registered->CloseWorkspace(made)));

  QrnDoc opened(*context, *context, QString());
  ASSERT_TRUE(opened.onOpenDocument(path));
  EXPECT_TRUE(opened.workspace());

  QrnDoc missing(*context, *context, QString());
  const QString none = qstr(folder() / "none.qrw");
  prompter.expectBox(QStringLiteral("Failed to open document."), MB_ICONERROR);
  prompter.expectBox(loadString(IDS_OPEN_FAILED) + "\n" + none + ": No such file or directory", MB_ICONERROR);
  EXPECT_FALSE(missing.onOpenDocument(none));
  EXPECT_FALSE(missing.workspace());
  EXPECT_TRUE(context->recentFiles.isEmpty());
}

}  // namespace
}  // namespace gui_test
