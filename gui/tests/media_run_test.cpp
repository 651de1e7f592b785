/*
 * Runs the floppy generation sheet end to end against a real folder and checks the outcome, the
 * message boxes and the files left behind. A typical test opens a workspace, builds the sheet,
 * picks the destination, queues the boxes it expects on the prompter and only then presses OK,
 * because the run asks for its answers while OK is handled. Suites with a case table push each row
 * through the same steps; the other tests are single scenarios. Tests that need a particular disk
 * state script a fake probe or build the sheet over a probe of their own. The sheet, prompter,
 * destination folder and tool bytes are shared state inherited from the fixture.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>
#include <functional>
#include <set>

#include "ErrorCloseTest.h"
#include "MediaFixture.h"
#include "gui/common/ApplicationIcon.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "gui/output/media/MediaFileCopy.h"
#include "gui/output/media/MediaTools.h"
#include "gui/output/media/MediumNames.h"
#include "gui/output/media/ProgressDialog.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/builders/PartFiles.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Options = GenerateFloppyOptionsPage;
using Files = GenerateFloppyFilesPage;
using Outcome = MediaGeneration::Outcome;
using FileMap = std::map<std::string, std::vector<std::uint8_t>>;

// Holds the opening steps and the path and name lookups that the suites below share.
class MediaRunTest : public MediaFixture {
 protected:
  // The order is fixed: the sheet is built over an open workspace, and the destination is then
  // picked in that sheet. Pass false for realProbe when the test sets probe.checks itself.
  void open(Release kind, bool realProbe = true) {
    map = openWorkspace(kind);
    makeSheet(realProbe);
    chooseDestination();
  }
  // Valid only after open(), which fills map. Tests that call openWorkspace() directly leave map
  // empty and must not use this or release().
  std::filesystem::path releaseFolder() const {
    return std::filesystem::path(map.toStdString()).parent_path();
  }
  QString release(const std::string& file) const { return qstr(releaseFolder() / file); }
  void expectBox(int id, unsigned style) { prompter.expectBox(loadString(id), style); }
  // Drops the bytes and keeps the names, for tests where it matters which files exist but not what
  // is in them.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& [name, bytes] : destinationFiles()) out.insert(name);
    return out;
  }
  // Spells the path with a plain slash, as the expected message texts need it, since those are
  // built as whole strings.
  QString target(const std::string& name) const {
    return qstr(destination) + "/" + QString::fromStdString(name);
  }
  // Looks for the dialog among the sheet's children, visible or not, so a dialog that was merely
  // hidden after the run would still count as shown.
  bool progressShown() const { return !sheet->findChildren<ProgressDialog*>().isEmpty(); }

  QString map;
};

// Declared early to break a cycle: RunCase holds a callback taking a RunTableTest, while
// RunTableTest derives from an interface over RunCase. A reference in the callback's signature
// needs no complete type.
class RunTableTest;

// What the options page is given before OK, and what the destination then holds.
struct RunCase {
  // Becomes the test's name suffix, which GoogleTest limits to letters, digits and underscores.
  const char* name;
  Release release;
  std::function<void(RunTableTest&)> arrange;  // null: the Options tab is never shown
  std::set<std::string> copied;                // beside the DOS tool and the server's files
  // Also the stem of the settings file: "qUarnex" leads to qUarnex.ini in the destination.
  QString prefix;
  // Empty when no image was chosen.
  QString biosName;
  // Option bits joined with OR; 0 when neither logging nor the report was ticked.
  LONG commandMask;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

// The helpers are public because the lambdas in the case table, which stand outside the class,
// call them as arrange steps.
class RunTableTest : public MediaRunTest, public ::testing::WithParamInterface<RunCase> {
 public:
  // Creates the utility beside the release before its box is clicked, so there is a file to copy.
  // Only the first image file is chosen here; whether further parts follow depends on the release.
  void withUtilityAndImage() {
    writeFile(releaseFolder() / "ombrel.exe", fillBytes(2000, 9));
    showOptions();
    control<QCheckBox>(Options::kCopyUtilityId)->click();
    chooseBiosFile(release("rel.bio"));
  }
  // A click toggles, so this relies on both boxes starting unticked. For example,
  // withCommands(true, false) is paired in the table with kCommandLog alone.
  void withCommands(bool logging, bool report) {
    showOptions();
    if (logging) control<QCheckBox>(Options::kLoggingId)->click();
    if (report) control<QCheckBox>(Options::kReportId)->click();
  }
};

TEST_P(RunTableTest, FillsTheDestination) {
  const RunCase& c = GetParam();
  open(c.release);
  if (c.arrange) c.arrange(*this);
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Succeeded);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_FALSE(progressShown());

  FileMap files = destinationFiles();
  // Indexing a map adds an empty entry for an absent name, so a tool that was not copied fails
  // this comparison instead of crashing the test.
  EXPECT_EQ(files["quarnex.exe"], dosTool);
  files.erase("quarnex.exe");
  for (const std::string& name : c.copied) {
    // The source is looked up in the release folder rather than assumed to exist. The assertion
    // has to stop the test when nothing matches, because the next check dereferences the result.
    const auto source = qrn::gui::existingFileIn(qstr(releaseFolder()), QString::fromStdString(name));
    ASSERT_TRUE(source) << name;
    EXPECT_EQ(files[name], bytesOf(source->toStdString())) << name;
    files.erase(name);
  }
  // The last argument stands for the batch file, which these cases leave switched on; the test
  // that switches it off passes false.
  const FileMap server =
      serverOutput(c.prefix, c.biosName, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS, c.commandMask, true);
  EXPECT_EQ(files, server);
  // These three checks look at the expected side, so an incomplete reference output cannot make
  // the equality above pass unnoticed.
  EXPECT_TRUE(server.contains(c.prefix.toStdString() + ".ini"));
  EXPECT_TRUE(server.contains("qrn.bat"));
  EXPECT_TRUE(server.contains("autoexec.bat"));
}

// The two chain cases use identical steps and differ only in the release kind: the modules release
// brings REL_2.BIO and REL_3.BIO along, the plain one stops at rel.bio. OptionsNeverShown has a
// null arrange step, which the test body skips.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunTableTest,
    ::testing::Values(RunCase{"OptionsNeverShown", Release::Plain, nullptr, {}, "qUarnex", "", 0},
                      RunCase{"BiosFileAndUtility",
                              Release::Plain,
                              [](RunTableTest& t) { t.withUtilityAndImage(); },
                              {"ombrel.exe", "rel.bio"},
                              "qUarnex",
                              "rel.bio",
                              0},
                      RunCase{"ModulesReleaseInThreeParts",
                              Release::ModulesPartChain,
                              [](RunTableTest& t) { t.withUtilityAndImage(); },
                              {"ombrel.exe", "rel.bio", "REL_2.BIO", "REL_3.BIO"},
                              "qUarnex",
                              "rel.bio",
                              0},
                      RunCase{"PlainReleaseWithAChainCopiesTheFirstFileOnly",
                              Release::PlainPartChain,
                              [](RunTableTest& t) { t.withUtilityAndImage(); },
                              {"ombrel.exe", "rel.bio"},
                              "qUarnex",
                              "rel.bio",
                              0},
                      RunCase{"LoggingAndReport",
                              Release::Plain,
                              [](RunTableTest& t) { t.withCommands(true, true); },
                              {},
                              "qUarnex",
                              "",
                              Options::kCommandLog | Options::kCommandReport},
                      RunCase{"LoggingOnly",
                              Release::Plain,
                              [](RunTableTest& t) { t.withCommands(true, false); },
                              {},
                              "qUarnex",
                              "",
                              Options::kCommandLog}),
    [](const auto& info) { return std::string(info.param.name); });

// A destination that is not there at the first check and appears once the prompt was answered.
class InsertingProbe : public PosixMediaProbe {
 public:
  explicit InsertingProbe(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // The answer is taken before the folder is created, so the first call still reports NotReady and
  // the prompt appears. The check after Retry then finds the folder.
  MediaCheck check(const QString& folder) override {
    const MediaCheck answer = PosixMediaProbe::check(folder);
    if (answer.state == MediaState::NotReady) std::filesystem::create_directories(folder_);
    return answer;
  }

 private:
  std::filesystem::path folder_;
};

// Builds the sheet by hand instead of through open(), because it needs the inserting probe in its
// seams. The destination is removed first so that the first check fails.
TEST_F(MediaRunTest, RetryAfterTheFolderAppearsGivesOneCompleteRun) {
  openWorkspace(Release::Plain);
  std::filesystem::remove_all(destination);
  InsertingProbe inserting(destination);
  sheet = std::make_unique<GenerateFloppyPropertySheet>(*app, MediaSeams{inserting, formatter});
  sheet->show();
  chooseDestination();
  prompter.expectBox(loadString(IDS_DISK_NOT_DETECTED), MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY);
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Succeeded);
  // One disk prompt and one completion message: the retry carries on with the same run and does
  // not report twice.
  EXPECT_EQ(prompter.boxTexts().size(), 2u);
  EXPECT_EQ(names(), (std::set<std::string>{"quarnex.exe", "qUarnex.ini", "qrn.bat", "autoexec.bat"}));
  EXPECT_FALSE(progressShown());
}

// The disk prompt must be the only box, so cancelling brings neither a success nor a failure
// message. The folder must not be created on the way out either.
TEST_F(MediaRunTest, CancelAtTheDiskPromptEndsWithoutAMessage) {
  open(Release::Plain);
  std::filesystem::remove_all(destination);
  prompter.expectBox(loadString(IDS_DISK_NOT_DETECTED), MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Cancelled);
  EXPECT_EQ(prompter.boxTexts().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_FALSE(progressShown());
}

TEST_F(MediaRunTest, AnUnformattedMediumIsOfferedToTheFormatterAndTheCopyGoesOn) {
  open(Release::Plain, false);
  // The probe claims the medium is unrecognised although the folder is there, so the copy that
  // follows the formatter's offer can succeed.
  probe.checks = {{MediaState::Unrecognized, EIO}};
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  // Comparing the whole list shows that the formatter was called exactly once, with the trailing
  // slash on the path.
  EXPECT_EQ(formatter.offered, (std::vector<QString>{qstr(destination) + "/"}));
  EXPECT_TRUE(names().contains("quarnex.exe"));
}

// Calls the formatter directly, without a sheet or a parent window. The box has only an OK button,
// so the user gets no choice that could start a format.
TEST_F(MediaRunTest, ThePromptingFormatterOnlyTellsTheUser) {
  PromptingMediaFormatter prompting(prompter);
  prompter.expectBox(PromptingMediaFormatter::text("/mnt/a/"), MB_OK | MB_ICONINFORMATION);
  prompting.offerFormat(nullptr, "/mnt/a/");
}

// Pairs the button pressed in the overwrite question with whether the tool's bytes should then be
// in the file.
struct ExistingCase {
  const char* name;
  int answer;
  bool replaced;
};

void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

class ExistingTargetTest : public MediaRunTest, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(ExistingTargetTest, AsksBeforeReplacingAndEitherAnswerSucceeds) {
  open(Release::Plain);
  // Fifty filler bytes stand in for an earlier file, so the final comparison can tell a kept file
  // from a replaced one.
  const auto old = fillBytes(50, 8);
  writeFile(destination / "quarnex.exe", old);
  // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit keeps the existing file.
  prompter.expectBox(formatText(loadString(IDS_FILE_EXISTS_OVERWRITE), {target("quarnex.exe")}),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, GetParam().answer,
                     loadString(IDS_CONFIRM_FILE_REPLACE));
  // Expected for both answers: declining to replace the tool does not count as a failed run.
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  EXPECT_EQ(destinationFiles()["quarnex.exe"], GetParam().replaced ? dosTool : old);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExistingTargetTest,
                         ::testing::Values(ExistingCase{"NoKeepsIt", IDNO, false},
                                           ExistingCase{"YesReplacesIt", IDYES, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaRunTest, WithoutTheToolAnEmptyDestinationSucceeds) {
  open(Release::Plain);
  // The box starts ticked when the tool was found, so one click clears it.
  control<QCheckBox>(Files::kCopyToolId)->click();
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  EXPECT_EQ(names(), (std::set<std::string>{"qUarnex.ini", "qrn.bat", "autoexec.bat"}));
}

struct RefusedCase {
  const char* name;
  MediaState state;
  int error;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedDestinationTest : public MediaRunTest, public ::testing::WithParamInterface<RefusedCase> {};

// Leaving out the tool changes how the probe's answer is treated. With it, NotReady leads to a
// retry prompt and Unrecognized to the formatter; without it, all three cases show one stop box
// and the run ends before the server's files are written.
TEST_P(RefusedDestinationTest, WithoutTheToolAnyProbeErrorShows205AndWritesNothing) {
  open(Release::Plain, false);
  control<QCheckBox>(Files::kCopyToolId)->click();
  probe.checks = {{GetParam().state, GetParam().error}};
  expectBox(IDS_DISK_ERROR, MB_ICONSTOP);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Ended);
  EXPECT_TRUE(names().empty());
  EXPECT_FALSE(progressShown());
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedDestinationTest,
                         ::testing::Values(RefusedCase{"AnotherError", MediaState::Failed, EIO},
                                           RefusedCase{"NotReady", MediaState::NotReady, ENOENT},
                                           RefusedCase{"Unrecognized", MediaState::Unrecognized, EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the tool ticked, a plain probe failure does not stop the run. The copy is attempted and
// reports its own error, then the server fails on its first file, so two boxes are expected in
// that order.
TEST_F(MediaRunTest, AnotherErrorWithTheToolLetsTheCopyFailWithItsOwnMessage) {
  open(Release::Plain, false);
  probe.checks = {{MediaState::Failed, EIO}};
  // Removed only after open(), so the sheet has already accepted the path and the failure appears
  // during the run.
  std::filesystem::remove_all(destination);
  const QString source = qstr(dosFolder / "QUARNEX.EXE");
  const QString noFolder = QStringLiteral(": No such file or directory");
  // The text is the general copy message, then a new line with the target path and the system's
  // reason. The source keeps its upper-case name while the target is lower-case.
  prompter.expectBox(formatText(loadString(IDS_COPY_NO_DRIVE), {source, target("quarnex.exe")}) +
                         QStringLiteral("\n") + target("quarnex.exe") + noFolder,
                     MB_ICONSTOP);
  // The server's files cannot be written either: the program closes.
  prompter.expectBox(
      loadString(IDS_ERROR_APP_CLOSE) + QStringLiteral("\n") + target("qUarnex.ini") + noFolder,
      MB_ICONERROR);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Ended);
}

// The tool vanishes after the sheet has ticked its box. The run remembers the failed copy but goes
// on, so the server's three files are there although the outcome is Failed.
TEST_F(MediaRunTest, AToolGoneBeforeOkFailsTheRunButWritesTheRest) {
  open(Release::Plain);
  std::filesystem::remove(dosFolder / "QUARNEX.EXE");
  expectBox(IDS_COPY_FLOPPY_FAILED, MB_ICONSTOP);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Failed);
  EXPECT_EQ(names(), (std::set<std::string>{"qUarnex.ini", "qrn.bat", "autoexec.bat"}));
}

// A part removed after Browse took the image: the run finds it missing before its first write, so the
// medium is left as it was instead of holding half an image, and the sheet stays open on the field.
TEST_F(MediaRunTest, AMissingPartIsReportedBeforeAnythingIsWritten) {
  open(Release::ModulesPartChain);
  // Rewrites the release as a first file that names a single further part, so deleting rel_2.bio
  // later is enough to break the chain.
  fixture::writePartChain(releaseFolder(), "rel.bio", fixture::firstPartOfModuleRelease("rel_2.bio"),
                          {"rel_2.bio"});
  showOptions();
  chooseBiosFile(release("rel.bio"));
  std::filesystem::remove(releaseFolder() / "rel_2.bio");
  // The server writes a file of this name too, so finding the old bytes unchanged shows that the
  // run stopped before its output stage.
  writeFile(destination / "autoexec.bat", fillBytes(40, 5));
  const FileMap before = destinationFiles();
  // The box gives the part name in upper case although the file was created as rel_2.bio.
  prompter.expectBox(formatText(loadString(IDS_MISSING_BIOS_FILE), {qstr(releaseFolder()) + "/REL_2.BIO"}),
                     MB_ICONSTOP);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::ImageRefused);
  EXPECT_EQ(destinationFiles(), before);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_FALSE(progressShown());
}

// Compares rendered 32 by 32 images, because QIcon offers no equality operator.
TEST_F(MediaRunTest, TheSheetCarriesTheApplicationsIcon) {
  open(Release::Plain);
  const QImage expected = applicationIcon().pixmap(32, 32).toImage();
  // Two null images compare equal, so without this check a missing icon on both sides would pass.
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(sheet->parentWidget(), nullptr);
  EXPECT_EQ(sheet->windowIcon().pixmap(32, 32).toImage(), expected);
}

// Unlike a name refused ahead of the run, this gives two boxes, one for the image and one for the
// run, and ends as Failed. Both spellings are checked because names in the destination are
// compared with case.
TEST_F(MediaRunTest, AForeignPartNameIsRefusedAndFailsTheRun) {
  open(Release::ModulesForeignPart);
  showOptions();
  chooseBiosFile(release("rel.bio"));
  expectBox(IDS_INVALID_BIOS_NO_COPY, MB_ICONSTOP);
  expectBox(IDS_COPY_FLOPPY_FAILED, MB_ICONSTOP);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Failed);
  EXPECT_FALSE(names().contains("other_2.bio"));
  EXPECT_FALSE(names().contains("OTHER_2.BIO"));
}

// A part renamed after Browse took the image: the run checks the names again before its
// first write, so the medium is left as it was and the sheet stays open on the field.
TEST_F(MediaRunTest, APartNameRefusedAtOkWritesNothingAndKeepsTheSheetOpen) {
  open(Release::ModulesPartChain);
  showOptions();
  chooseBiosFile(release("rel.bio"));
  // Replaces the chain after the image was chosen, so the names accepted at that time no longer
  // match what OK finds.
  fixture::writePartChain(releaseFolder(), "rel.bio", fixture::firstPartOfModuleRelease("rel;2.bio"),
                          {"rel;2.bio"});
  writeFile(destination / "autoexec.bat", fillBytes(40, 5));
  const FileMap before = destinationFiles();
  // Moves away from the options page on purpose, so the later check on the current tab proves that
  // the refusal switched back to it.
  sheet->tabs().setCurrentIndex(0);
  prompter.expectBox(refusedImageFileText("REL;2.BIO"), MB_ICONSTOP);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::ImageRefused);
  EXPECT_EQ(destinationFiles(), before);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->tabs().currentWidget(), &sheet->optionsPage());
  EXPECT_EQ(sheet->focusWidget(), control<QLineEdit>(Options::kBiosPathId));
  EXPECT_FALSE(progressShown());
  settle();
  // A refused name ends the run but must not close the program.
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

// Each row has one bad name: either the prefix is at fault and there is no image, or the prefix is
// the ordinary "qUarnex" and the image name is at fault.
struct RefusedNameCase {
  const char* name;
  QString prefix;
  QString biosName;   // put beside the release with this name
  bool copyBios;      // else the name reaches only the batch file
  int prefixMessage;  // 0: the image's box
  Outcome outcome;
};

void PrintTo(const RefusedNameCase& c, std::ostream* out) { *out << c.name; }

class RefusedNameRunTest : public MediaRunTest, public ::testing::WithParamInterface<RefusedNameCase> {};

// The run itself, as any caller gets it: not even the DOS tool is copied.
TEST_P(RefusedNameRunTest, RefusesBeforeItsFirstWrite) {
  const RefusedNameCase& c = GetParam();
  open(Release::Plain);
  writeFile(destination / "autoexec.bat", fillBytes(40, 5));
  const FileMap before = destinationFiles();
  // Starts from what the files page would send and fills in the option values by hand, so these
  // names reach the run without passing through the options page.
  MediaRequest request = sheet->filesPage().request();
  ASSERT_TRUE(request.copyTool);
  ASSERT_TRUE(request.createBatch);
  request.optionsShown = true;
  request.prefix = c.prefix;
  if (!c.biosName.isEmpty()) {
    writeFile(releaseFolder() / c.biosName.toStdString(), fillBytes(60000, 6));
    request.copyBios = c.copyBios;
    // Path and name go in lower-cased while the file on disk keeps its own case. QS-B450M-0412.bio
    // is requested as qs-b450m-0412.bio, yet the expected box shows the name with its capitals.
    request.biosPath = release(c.biosName.toStdString()).toLower();
    request.biosName = c.biosName.toLower();
  }
  prompter.expectBox(
      c.prefixMessage ? loadString(c.prefixMessage) : refusedImageFileText(release(c.biosName.toStdString())),
      MB_ICONSTOP);
  // A generation separate from the sheet's own, with the sheet as parent so that progressShown()
  // would find a leftover dialog.
  MediaGeneration generation(*app, {realProbe, formatter}, sheet.get());
  EXPECT_EQ(generation.run(request), c.outcome);
  EXPECT_EQ(destinationFiles(), before);
  EXPECT_FALSE(progressShown());
  settle();
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

// CON has a message of its own, while a semicolon, a letter beyond ASCII and a ninth character
// share one. The last row does not copy the image at all, and its name is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameRunTest,
    ::testing::Values(
        RefusedNameCase{"ADevicePrefix", "CON", "", false, IDS_PREFIX_DEVICE_NAME, Outcome::PrefixRefused},
        RefusedNameCase{"ASemicolonInThePrefix", "a;b", "", false, IDS_PREFIX_BAD_CHARACTER,
                        Outcome::PrefixRefused},
        RefusedNameCase{"APrefixBeyondAscii", "\u00DCn\u00EF", "", false, IDS_PREFIX_BAD_CHARACTER,
                        Outcome::PrefixRefused},
        RefusedNameCase{"ANineCharacterPrefix", "ABCDEFGHI", "", false, IDS_PREFIX_BAD_CHARACTER,
                        Outcome::PrefixRefused},
        RefusedNameCase{"APercentInTheImage", "qUarnex", "50%off.bio", true, 0, Outcome::ImageRefused},
        RefusedNameCase{"AnAmpersandInTheImage", "qUarnex", "a&b.bio", true, 0, Outcome::ImageRefused},
        RefusedNameCase{"ALongImageName", "qUarnex", "QS-B450M-0412.bio", true, 0, Outcome::ImageRefused},
        RefusedNameCase{"AnImageNamedOnlyInTheBatchFile", "qUarnex", "my bios.bio", false, 0,
                        Outcome::ImageRefused}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored path is lower-cased; the box names the file the copy read.
TEST_F(MediaRunTest, AFailedImageCopyNamesTheFileAsItIsOnDisk) {
  open(Release::Plain);
  showOptions();
  // Mixed case in both folder and file name makes a lower-cased path in any of the messages
  // visible.
  const auto image = releaseFolder() / "Images" / "Big.BIO";
  writeFile(image, fillBytes(60000, 4));
  chooseBiosFile(qstr(image));
  ASSERT_EQ(sheet->optionsPage().biosFilePath(), qstr(image).toLower());
  // A directory occupies the target name, so the overwrite question appears, and even after Yes
  // the copy fails with EISDIR on the target side.
  std::filesystem::create_directory(destination / "big.bio");
  prompter.expectBox(formatText(loadString(IDS_FILE_EXISTS_OVERWRITE), {target("big.bio")}),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDYES, loadString(IDS_CONFIRM_FILE_REPLACE));
  prompter.expectBox(formatText(loadString(copyFailureMessageId({EISDIR, CopyResult::Side::Target})),
                                {qstr(image), target("big.bio")}) +
                         QStringLiteral("\n") + target("big.bio") + QStringLiteral(": Is a directory"),
                     MB_ICONSTOP);
  // After the copy's own error come the message for the image and then the one for the whole run,
  // in this order.
  prompter.expectBox(formatText(loadString(IDS_FAILURE_COPYING_BIOS), {qstr(image)}), MB_ICONSTOP);
  expectBox(IDS_COPY_FLOPPY_FAILED, MB_ICONSTOP);
  pressOk();
  EXPECT_EQ(sheet->outcome(), Outcome::Failed);
}

TEST_F(MediaRunTest, AToolOutsideTheProductKeyIsAskedForAndCopied) {
  const auto empty = folder() / "no tools";
  std::filesystem::create_directories(empty);
  // Set before open(), because the sheet decides from this location whether the tool's box starts
  // ticked. Here it starts clear but enabled, so the user can still point to the tool.
  setDosLocation(qstr(empty));
  open(Release::Plain);
  auto* copyTool = control<QCheckBox>(Files::kCopyToolId);
  EXPECT_FALSE(copyTool->isChecked());
  EXPECT_TRUE(copyTool->isEnabled());

  // The first answer is a folder without the tool: a warning follows and the box falls back to
  // unticked, so a second click asks again.
  prompter.expectFolder(qstr(empty));
  prompter.expectBox("Quarnex.exe not found in the specified directory", MB_ICONEXCLAMATION);
  copyTool->click();
  EXPECT_FALSE(copyTool->isChecked());

  prompter.expectFolder(qstr(dosFolder));
  copyTool->click();
  EXPECT_TRUE(copyTool->isChecked());
  EXPECT_EQ(prompter.asked().back().text, loadString(IDS_LOCATE_CONFIG_TOOL));
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  EXPECT_EQ(destinationFiles()["quarnex.exe"], dosTool);
}

TEST_F(MediaRunTest, TheDestinationStartsInTheHomeFolderWithoutAMountedVolume) {
  const char* user = std::getenv("USER");
  // Copied before setenv(), which may invalidate the pointer returned by getenv().
  const std::string saved = user ? user : "";
  // A user name chosen so that no mounted volume is found for it, which leaves the home folder as
  // the starting point.
  setenv("USER", "qrn-media-test-nobody", 1);
  openWorkspace(Release::Plain);
  makeSheet();
  const QString home = QDir::homePath();
  EXPECT_EQ(sheet->filesPage().destination(), home + "/");
  EXPECT_EQ(control<QLineEdit>(Files::kDestinationId)->text(), home + "/");
  // The environment belongs to the whole process, so it is put back for later tests. The checks
  // above use EXPECT, which lets a failing test still get here.
  if (saved.empty())
    unsetenv("USER");
  else
    setenv("USER", saved.c_str(), 1);
}

// Switching off the batch file disables the component boxes but leaves them ticked. The expected
// output therefore keeps the same subsystem mask as a normal run, and only the batch argument
// changes to false.
TEST_F(MediaRunTest, WithoutABatchFileTheDisabledComponentsStillCountInTheIni) {
  open(Release::Plain);
  control<QCheckBox>(Files::kCreateBatchId)->click();
  EXPECT_FALSE(control<QCheckBox>(Files::kSetupId)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(Files::kSetupId)->isChecked());
  expectBox(IDS_FILES_COPIED, MB_ICONINFORMATION);
  pressOk();
  FileMap files = destinationFiles();
  files.erase("quarnex.exe");
  EXPECT_EQ(files, serverOutput("qUarnex", "", SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS, 0, false));
  EXPECT_FALSE(files.contains("qrn.bat"));
}

// The program is started without a workspace, and the box is queued before makeSheet() because it
// appears while the sheet is being built.
TEST_F(MediaRunTest, WithoutADocumentTheFilesPageShowsErrorOccurred) {
  ASSERT_TRUE(start());
  prompter.expectBox("Error Occurred", MB_ICONSTOP);
  makeSheet();
  EXPECT_FALSE(control<QCheckBox>(Files::kCreateBatchId)->isEnabled());
  EXPECT_FALSE(control<QCheckBox>(Files::kSetupId)->isEnabled());
}

// Steps nine times, past the end of the range, to show that the position stops at kSteps.
TEST_F(MediaRunTest, TheProgressBarRunsFromZeroToSeven) {
  ProgressDialog progress;
  for (int i = 0; i < 9; ++i) progress.stepIt();
  EXPECT_EQ(progress.position(), ProgressDialog::kSteps);
  EXPECT_EQ(progress.findChild<QWidget*>("1116") != nullptr, true);
}

// Both command ids must open the same sheet. Each dialog is cancelled, so nothing is generated,
// and verifyAllRun() checks that both expected dialogs came up.
TEST_F(MediaRunTest, GenerateMediaIsACommandOfTheOpenWorkspace) {
  openWorkspace(Release::Plain);
  for (int command : {ID_GENERATE_MEDIA, ID_GENERATE_MEDIA_TB}) {
    dialogs.expectDialogCancelled("qrn::gui::GenerateFloppyPropertySheet");
    app->mainWindow()->action(command)->trigger();
  }
  dialogs.verifyAllRun();
}

// The sheet as Generate Media runs it, over the real probe: a read-only
// destination (a write-protected floppy) is ready, but the server cannot write there.
class MediaErrorCloseTest : public ErrorCloseTest<MediaFixture> {};

// The workspace is opened with a change in it, so the program's closing after the write error also
// raises the question about saving. The parameter supplies the answer to that question.
TEST_P(MediaErrorCloseTest, GeneratingIntoAReadOnlyFolderShows183ThenAsksToSaveTheChange) {
  openChanged(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // Only the write bits are removed, so the folder can still be listed for the emptiness check at
  // the end.
  std::filesystem::permissions(destination,
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  prompter.expectFolder(qstr(destination));
  expectMessageThenQuestion(loadString(IDS_ERROR_APP_CLOSE) + QStringLiteral("\n") +
                                qstr(destination / "qUarnex.ini") + QStringLiteral(": Permission denied"),
                            MB_ICONERROR);
  // The handler is registered before the command is triggered, since it has to drive the sheet
  // while the command is running: browse, clear the tool, press OK, then hand back the sheet's
  // result.
  dialogs.expectDialog(QStringLiteral("qrn::gui::GenerateFloppyPropertySheet"), [](QDialog& sheet) {
    sheet.findChild<QPushButton*>(QString::number(Files::kBrowseId))->click();
    // Without the DOS tool the server's files are the first to be written.
    auto* copyTool = sheet.findChild<QCheckBox*>(QString::number(Files::kCopyToolId));
    if (copyTool->isChecked()) copyTool->click();
    sheet.findChild<QPushButton*>(QStringLiteral("1"))->click();
    return sheet.result();
  });
  app->mainWindow()->action(ID_GENERATE_MEDIA)->trigger();
  // The failed write must not leave a partial file behind.
  EXPECT_TRUE(std::filesystem::is_empty(destination));
  expectAnswerHonoured();
}

// Repeats the scenario once for each answer in kSaveAnswers.
INSTANTIATE_TEST_SUITE_P(Answers, MediaErrorCloseTest, ::testing::ValuesIn(kSaveAnswers), saveAnswerName);

}  // namespace
}  // namespace gui_test
