/*
 * Follows a document through the application: creating, opening, saving, closing and leaving the
 * program with unsaved changes. The tests queue the answers to dialogs and boxes, trigger a menu
 * command or call the application, and then look at the document, the files on disk and the main
 * window. Failures come either from real conditions, such as a read-only file or a removed folder,
 * or from a decorated server that is swapped in once the workspace exists. A failed or cancelled
 * step must leave the modified flag set, so the tests set it by hand first.
 */
#include <sys/stat.h>

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "AppHarness.h"
#include "ServerDecorator.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;

const QString kFailedToOpenDocument = QStringLiteral("Failed to open document.");

class DocumentTest : public AppFixture {
 protected:
  // A started application holding a new, modified workspace of a plain release.
  void startWithNewWorkspace() {
    ASSERT_TRUE(start());
    newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
    ASSERT_TRUE(app->fileNew());
    // Set by hand so that closing asks about saving, and so that a failed save has a flag to leave
    // alone.
    app->document()->setModified(true);
  }
  // Dereferences without a check, so it may be used only while a document is open; tests that
  // expect none compare app->document() with nullptr.
  QrnDoc& document() { return *app->document(); }
  void trigger(int command) { app->mainWindow()->action(command)->trigger(); }
  // Reads in binary, so the comparison is byte for byte. A file that cannot be opened gives an
  // empty string, not an error.
  static std::string contentOf(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

struct CreateFailure {
  Release release;
  int message;
};

class CreateFailureTest : public DocumentTest, public ::testing::WithParamInterface<CreateFailure> {};

// A refused release must leave nothing half made: neither a document nor an empty child window.
TEST_P(CreateFailureTest, ShowsTheReleasesMessageAndOpensNothing) {
  ASSERT_TRUE(start());
  newFrom(release(GetParam().release), SUB_SYS_MASK_CMOS);
  prompter.expectBox(loadString(GetParam().message), MB_ICONERROR);
  EXPECT_FALSE(app->fileNew());
  EXPECT_EQ(app->document(), nullptr);
  EXPECT_TRUE(app->mainWindow()->mdiArea()->subWindowList().isEmpty());
}

// The test names come from the release alone, so a release can be listed just once here.
INSTANTIATE_TEST_SUITE_P(Releases, CreateFailureTest,
                         ::testing::Values(CreateFailure{Release::UnknownFormsRevision,
                                                         IDS_QRN_NOT_SUPPORTED},
                                           CreateFailure{Release::MapRevision3, IDS_RELEASE_NEWER},
                                           CreateFailure{Release::IncompleteMap, IDS_USE_OTHER_TOOL}),
                         [](const auto& info) { return paramNameOf(info.param.release); });

// Kept apart from the table above because its message contains the path of the release and has to
// be formatted.
TEST_F(DocumentTest, CreatingFromAReleaseWithTooManySetupChoicesNamesItAndOpensNothing) {
  ASSERT_TRUE(start());
  const QString tooMany = release(Release::TooManyChoices, "toomany");
  newFrom(tooMany, SUB_SYS_MASK_CMOS);
  prompter.expectBox(formatText(loadString(IDS_TOO_MANY_CHOICES), {tooMany}), MB_ICONERROR);
  EXPECT_FALSE(app->fileNew());
  EXPECT_EQ(app->document(), nullptr);
  EXPECT_TRUE(app->mainWindow()->mdiArea()->subWindowList().isEmpty());
}

TEST_F(DocumentTest, NewDocumentsAreUntitledAndNumbered) {
  startWithNewWorkspace();
  EXPECT_EQ(document().title(), QStringLiteral("Untitled1"));
  EXPECT_TRUE(document().pathName().isEmpty());
  // Clears the flag so that the second New replaces the document without asking to save the first.
  document().setModified(false);
  newFrom(release(Release::Plain, "second"), SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(app->fileNew());
  EXPECT_EQ(document().title(), QStringLiteral("Untitled2"));
}

// One cancelled and one refused attempt come before the create that works, and its title is still
// Untitled1, not Untitled3. The number may be used up only once a workspace has been made.
TEST_F(DocumentTest, ACancelledOrRefusedCreateUsesUpNoNumber) {
  ASSERT_TRUE(start());
  dialogs.expectDialogCancelled(QStringLiteral("qrn::gui::NewWorkspaceDialog"));
  EXPECT_FALSE(app->fileNew());
  newFrom(release(Release::IncompleteMap), SUB_SYS_MASK_CMOS);
  prompter.expectBox(loadString(IDS_USE_OTHER_TOOL), MB_ICONERROR);
  EXPECT_FALSE(app->fileNew());
  newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(app->fileNew());
  EXPECT_EQ(document().title(), QStringLiteral("Untitled1"));
}

TEST_F(DocumentTest, OpeningAFileThatIsNoCompoundFileShows222) {
  ASSERT_TRUE(start());
  const QString path = qstr(folder() / "text.qrw");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is opened.
  std::ofstream(path.toStdString()) << "not a workspace";
  prompter.expectBox(loadString(IDS_OPEN_NEEDS_QRW), MB_ICONERROR);
  EXPECT_FALSE(app->openDocumentFile(path));
  EXPECT_EQ(app->document(), nullptr);
}

TEST_F(DocumentTest, SavingOverAReadOnlyFileShows193AndKeepsEverything) {
  const QString path = savedWorkspace();
  // Taken before the attempt, to show that the refused save did not touch a byte.
  const std::string before = contentOf(path);
  ASSERT_TRUE(start(path));
  document().setModified(true);
  ::chmod(path.toUtf8().constData(), 0444);
  prompter.expectBox(loadString(IDS_SAVE_READ_ONLY), MB_ICONERROR);
  trigger(ID_FILE_SAVE);
  EXPECT_TRUE(document().isModified());
  EXPECT_EQ(contentOf(path), before);
}

// The document's folder disappears while it is open. Save then asks for a name, is given the same
// vanished path, and must fail without losing the document.
TEST_F(DocumentTest, SavingIntoAVanishedFolderShows174AndStaysOpenAndModified) {
  const fs::path gone = folder() / "gone";
  fs::create_directories(gone);
  const QString path = savedWorkspace();
  ASSERT_TRUE(start(path));
  // Gives the document a real file at the new path; the folder is removed only after the path has
  // been set.
  fs::copy_file(path.toStdString(), gone / "w.qrw");
  document().setPathName(qstr(gone / "w.qrw"), false);
  document().setModified(true);
  fs::remove_all(gone);
  prompter.expectSaveFile(qstr(gone / "w.qrw"));
  prompter.expectBox(loadString(IDS_SAVE_FAILED), MB_ICONERROR);
  trigger(ID_FILE_SAVE);
  settle();
  EXPECT_TRUE(app->mainWindow()->isVisible());
  ASSERT_NE(app->document(), nullptr);
  EXPECT_TRUE(document().isModified());
}

// The refused target here existed before the save, so it must keep its contents. Removal of a file
// that the save itself made is covered by FailedSaveAsTest.
TEST_F(DocumentTest, AFailedSaveAsLeavesAFileThatExistedAndRemovesOneItMade) {
  startWithNewWorkspace();
  const QString existing = savedWorkspace("existing");
  const std::string before = contentOf(existing);
  ::chmod(existing.toUtf8().constData(), 0444);
  prompter.expectSaveFile(existing);
  prompter.expectBox(loadString(IDS_SAVE_READ_ONLY), MB_ICONERROR);
  trigger(ID_FILE_SAVE_AS);
  EXPECT_EQ(contentOf(existing), before);
  EXPECT_TRUE(document().isModified());
}

// A save that made its file and then failed takes that file away again; a
// file another program put at the path while the failure's box was up is
// not the save's and stays.
class FailedSaveAsTest : public DocumentTest, public ::testing::WithParamInterface<bool> {};

// The parameter tells whether another file takes over the path while the failure box is up. The
// save may remove what it made, but not that other file.
TEST_P(FailedSaveAsTest, RemovesOnlyTheFileThisSaveMade) {
  const bool replacedMeanwhile = GetParam();
  startWithNewWorkspace();
  ServerFaults faults;
  faults.saveWorkspace = E_FAIL;
  // Swapped in after the workspace was created, so that just the later save meets the fault.
  app->useServer(decorateServer(app->server(), faults));
  const fs::path path = folder() / "new.qrw";
  prompter.expectSaveFile(qstr(path));
  // The callback runs while the box is waiting, which is the moment between the failed save and
  // its clean-up. Returning true lets the box be answered with OK.
  prompter.expectBoxAnsweredWhen(loadString(IDS_SAVE_FAILED), MB_ICONERROR, IDOK, [&] {
    if (replacedMeanwhile) {
      std::ofstream(folder() / "other.qrw") << "another program's";
      // Renaming puts a different file at the path, where writing to the path directly would have
      // changed the contents of the one already there.
      fs::rename(folder() / "other.qrw", path);
    }
    return true;
  });
  trigger(ID_FILE_SAVE_AS);
  EXPECT_TRUE(document().isModified());
  if (replacedMeanwhile)
    EXPECT_EQ(contentOf(qstr(path)), "another program's");
  else
    EXPECT_FALSE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(AtThePath, FailedSaveAsTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "AnotherFileMeanwhile" : "TheSavesFile";
});

// A successful Save As changes three things together: the path, the title, which becomes the bare
// file name, and the first recent file.
TEST_F(DocumentTest, SaveAsTakesThePathAndEntersItInTheRecentFiles) {
  startWithNewWorkspace();
  const QString path = qstr(folder() / "chosen.qrw");
  prompter.expectSaveFile(path);
  trigger(ID_FILE_SAVE_AS);
  EXPECT_TRUE(fs::exists(path.toStdString()));
  EXPECT_EQ(document().pathName(), path);
  EXPECT_EQ(document().title(), QStringLiteral("chosen.qrw"));
  // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
  // instead of reading out of range.
  EXPECT_EQ(app->recentFiles().value(0), path);
}

struct UntitledCase {
  const char* name;
  bool withDefaultFolder;
};

class UntitledSaveTest : public DocumentTest, public ::testing::WithParamInterface<UntitledCase> {};

// Save has to ask for a name even when a default folder already gives the document a path, because
// Untitled1 is a proposal and not a file that was saved.
TEST_P(UntitledSaveTest, FirstSaveAsksForANameInTheDefaultFolder) {
  ASSERT_TRUE(start());
  const QString defaults = qstr(folder() / "defaults");
  // Set before New, since the path of the new document is built from this folder.
  if (GetParam().withDefaultFolder) app->settings().workspaceDefaultDir = defaults;
  newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(app->fileNew());
  // With the default folder set, the path is that folder plus "/Untitled1"; without it, the path
  // stays empty.
  EXPECT_EQ(document().pathName(),
            GetParam().withDefaultFolder ? defaults + QStringLiteral("/Untitled1") : QString());
  const QString chosen = qstr(folder() / "first.qrw");
  prompter.expectSaveFile(chosen);
  trigger(ID_FILE_SAVE);
  EXPECT_EQ(prompter.asked().back().initialFolder, GetParam().withDefaultFolder ? defaults : QString());
  EXPECT_TRUE(fs::exists(chosen.toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Folders, UntitledSaveTest,
                         ::testing::Values(UntitledCase{"WithDefaultFolder", true},
                                           UntitledCase{"WithoutDefaultFolder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverModifiedCase {
  const char* name;
  int command;
  // True for Open, where the file is chosen before the question about unsaved changes appears; the
  // file answer has to be queued for that case alone.
  bool asksForFileFirst;
};

class OverModifiedTest : public DocumentTest, public ::testing::WithParamInterface<OverModifiedCase> {};

// Comparing the pointers shows that the same document is still open, not a new one in its place,
// and the count shows that no second window appeared.
TEST_P(OverModifiedTest, CancelKeepsTheModifiedWorkspace) {
  startWithNewWorkspace();
  QrnDoc* before = app->document();
  if (GetParam().asksForFileFirst) prompter.expectOpenFile(savedWorkspace());
  prompter.expectBox(QStringLiteral("Save changes to Untitled1?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                     IDCANCEL);
  trigger(GetParam().command);
  EXPECT_EQ(app->document(), before);
  EXPECT_TRUE(document().isModified());
  EXPECT_EQ(app->mainWindow()->mdiArea()->subWindowList().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, OverModifiedTest,
                         ::testing::Values(OverModifiedCase{"New", ID_FILE_NEW, false},
                                           OverModifiedCase{"Open", ID_FILE_OPEN, true},
                                           OverModifiedCase{"Close", ID_FILE_CLOSE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt treats [*] in a window title as the place for its modified mark and a doubled one as an
// escape, so a file name containing them must be escaped to appear unchanged. The document is
// modified here so that a placeholder left in the title would show up.
TEST_F(DocumentTest, TheWindowTitleShowsTheFileNameAsItIs) {
  const std::string name = "Name [*] & [*][*] more";
  ASSERT_TRUE(start(savedWorkspace(name)));
  ASSERT_NE(app->document(), nullptr);
  app->document()->setModified(true);
  // Reads the title of the native window, after Qt has handled the placeholders; the widget's own
  // windowTitle would still contain the escapes.
  EXPECT_EQ(app->mainWindow()->windowHandle()->title(), loadString(IDS_APP_NAME) + QStringLiteral(" - [") +
                                                            QString::fromStdString(name) +
                                                            QStringLiteral(".qrw]"));
}

TEST_F(DocumentTest, ClosingTheWorkspaceEmptiesTheMessagePane) {
  ASSERT_TRUE(start(savedWorkspace()));
  MainWindow& window = *app->mainWindow();
  // The message must have some text first, or finding it empty after the close would prove
  // nothing.
  ASSERT_FALSE(window.statusBar()->currentMessage().isEmpty())
      << "the pane of the selected item shows its hint";
  trigger(ID_FILE_CLOSE);
  settle();
  ASSERT_EQ(app->document(), nullptr);
  EXPECT_EQ(window.statusBar()->currentMessage(), QString());
  EXPECT_EQ(window.statusPane()->text(), QStringLiteral("  "));
}

// No discards the changes: there is no file dialog to answer, the child window goes, and Save is
// disabled because no document is left.
TEST_F(DocumentTest, NoClosesTheWorkspaceThroughTheServerWithoutSaving) {
  startWithNewWorkspace();
  prompter.expectBox(QStringLiteral("Save changes to Untitled1?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDNO);
  trigger(ID_FILE_CLOSE);
  settle();
  EXPECT_EQ(app->document(), nullptr);
  EXPECT_TRUE(app->mainWindow()->mdiArea()->subWindowList().isEmpty());
  EXPECT_FALSE(app->mainWindow()->action(ID_FILE_SAVE)->isEnabled());
  EXPECT_EQ(app->mainWindow()->statusPane()->text(), QStringLiteral("  "));
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

using namespace qrn::gui;

struct ExitCase {
  const char* name;
  int answer;
  // Expected of the main window and of the document alike, as the two must stay or go together.
  bool stillOpen;
};

class ExitOverModifiedTest : public AppFixture, public ::testing::WithParamInterface<ExitCase> {};

// The question names the file, since this workspace was opened from disk and has a title of its
// own. It must be answered before close() returns, so the result can be checked at once.
TEST_P(ExitOverModifiedTest, ClosingTheMainWindowAsksToSaveFirst) {
  ASSERT_TRUE(start(savedWorkspace()));
  app->document()->setModified(true);
  prompter.expectBox(QStringLiteral("Save changes to saved.qrw?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                     GetParam().answer);
  app->mainWindow()->close();
  EXPECT_EQ(app->mainWindow()->isVisible(), GetParam().stillOpen);
  EXPECT_EQ(app->document() != nullptr, GetParam().stillOpen);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitOverModifiedTest,
                         ::testing::Values(ExitCase{"Cancel", IDCANCEL, true}, ExitCase{"No", IDNO, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
