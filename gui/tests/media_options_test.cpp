/*
 * Drives the media sheet the way a user does: it types a prefix, browses for a BIOS file, ticks
 * the utility box, presses OK and then looks at the pages and at the files in the destination. The
 * prefix is checked when its field loses the focus and again on OK, the BIOS file when Browse
 * returns. Message boxes and file dialogs are answered from a script, so each expected box is
 * queued before the action that raises it. Refusals have to leave the last accepted value in place
 * and write nothing.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "MediaFixture.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "gui/output/media/MediumNames.h"
#include "platform/DosFileName.h"
#include "testing/builders/PartFiles.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Options = GenerateFloppyOptionsPage;
using Files = GenerateFloppyFilesPage;

class MediaOptionsTest : public MediaFixture {
 protected:
  // The order matters: the sheet needs an open workspace, and the destination is chosen in the
  // sheet. The map's path is kept because releaseFolder() is derived from it.
  void open(Release kind = Release::Plain) {
    map = openWorkspace(kind);
    makeSheet();
    chooseDestination();
    showOptions();
  }
  QLineEdit* prefix() const { return control<QLineEdit>(Options::kPrefixId); }
  // Sends the event straight to the widget, so the test does not depend on the window being
  // active. The handler has run when sendEvent returns, and processEvents then runs what it left
  // in the queue.
  void loseFocus(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
    QCoreApplication::processEvents();
  }
  // Has to be called before pressOk(), which raises the box.
  void expectSuccess() { prompter.expectBox(loadString(IDS_FILES_COPIED), MB_ICONINFORMATION); }
  std::filesystem::path releaseFolder() const {
    return std::filesystem::path(map.toStdString()).parent_path();
  }

  QString map;
};

// What is typed and what the field holds after the check. A refusal brings back qUarnex, the
// prefix from before the typing.
struct PrefixCase {
  const char* name;
  QString typed;
  int message;  // 0: taken
  QString kept;
};

void PrintTo(const PrefixCase& c, std::ostream* out) { *out << c.name; }

class PrefixTest : public MediaOptionsTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PrefixTest, IsCheckedWhenTheEditLosesTheFocus) {
  open();
  // The first tab is put in front before the check. Whichever page is showing, a refusal must end
  // on the options page.
  sheet->tabs().setCurrentIndex(0);
  prefix()->setText(GetParam().typed);
  // The box is queued only for a refusal, so an accepted prefix must raise none.
  if (GetParam().message) prompter.expectBox(loadString(GetParam().message), MB_ICONSTOP);
  loseFocus(prefix());
  EXPECT_EQ(prefix()->text(), GetParam().kept);
  if (GetParam().message) {
    EXPECT_EQ(sheet->tabs().currentWidget(), &sheet->optionsPage());
    // The restored prefix is selected as a whole, so the next key typed replaces it.
    EXPECT_EQ(prefix()->selectedText(), GetParam().kept);
  }
}

// The cases also fix the order of the checks. Three spaces count as empty while a space before
// letters is a bad character, and CON.INI is refused for its point before anyone looks for a
// device name.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixTest,
    ::testing::Values(
        PrefixCase{"LettersAndDigitsAreTakenAsTyped", "Ab1-c_2", 0, "Ab1-c_2"},
        PrefixCase{"OnlySpacesAreEmpty", "   ", IDS_PREFIX_EMPTY, "qUarnex"},
        PrefixCase{"ASpaceInsideIsRefused", "ab c", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"ALeadingSpaceIsRefused", " abc", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"AColonIsRefused", "a:b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"AnAmpersandIsRefused", "a&b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"ACaretIsRefused", "a^b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"APercentIsRefused", "a%b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"AQuoteIsRefused", "a\"b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"SevenMarksAreTaken", "!#$()-@", 0, "!#$()-@"},
        PrefixCase{"AnApostropheIsRefused", "it's", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"TheOtherMarksAreTaken", "_{}~", 0, "_{}~"},
        PrefixCase{"ASemicolonIsRefused", "a;b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"AnEqualsSignIsRefused", "a=b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"APointIsRefused", "A.B", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"LettersBeyondAsciiAreRefused", "\u00DCn\u00EF", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
        PrefixCase{"ADeviceIsRefused", "CON", IDS_PREFIX_DEVICE_NAME, "qUarnex"},
        PrefixCase{"ANumberedDeviceInLowerCaseIsRefused", "lpt1", IDS_PREFIX_DEVICE_NAME, "qUarnex"},
        PrefixCase{"ADeviceWithAnExtensionHasABadPoint", "CON.INI", IDS_PREFIX_BAD_CHARACTER, "qUarnex"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaOptionsTest, ThePrefixMessagesNameWhatIsAllowedWordForWord) {
  EXPECT_EQ(loadString(IDS_PREFIX_BAD_CHARACTER).toStdString(),
            "A common prefix name can contain only the letters A to Z and a to z, the digits 0 to 9 and the "
            "following characters:\n\n\t!  #  $  (  )  -  @  _  {  }  ~");
  EXPECT_EQ(loadString(IDS_PREFIX_DEVICE_NAME).toStdString(),
            "A common prefix name cannot be the name of a DOS device:\n\n\tCON  PRN  AUX  NUL  CLOCK$  "
            "COM1-COM9  LPT1-LPT9");
}

// The ini file's name keeps the case of the prefix as it was typed.
TEST_F(MediaOptionsTest, ATypedPrefixIsUsedForTheIniFile) {
  open();
  prefix()->setText("Ab1-c_2");
  loseFocus(prefix());
  expectSuccess();
  pressOk();
  EXPECT_TRUE(destinationFiles().contains("Ab1-c_2.ini"));
}

// The two ways to confirm differ in what happens first: Enter is pressed while the edit is still
// in use, whereas the click comes with another tab selected.
struct AtOkCase {
  const char* name;
  const char* typed;
  int message;
  bool enter;  // confirmed with Enter in the edit, else with a click on OK
};

void PrintTo(const AtOkCase& c, std::ostream* out) { *out << c.name; }

class RefusedPrefixAtOkTest : public MediaOptionsTest, public ::testing::WithParamInterface<AtOkCase> {};

TEST_P(RefusedPrefixAtOkTest, KeepsTheSheetOpenAndWritesNothing) {
  open();
  // The destination holds a file beforehand, so the comparison below would also notice one that
  // was changed or removed.
  writeFile(destination / "autoexec.bat", fillBytes(40, 5));
  const auto before = destinationFiles();
  // The cases hold char literals with letters beyond ASCII, which have to be read as UTF-8 to
  // reach the field as the intended characters.
  prefix()->setText(QString::fromUtf8(GetParam().typed));
  if (!GetParam().enter) sheet->tabs().setCurrentIndex(0);
  prompter.expectBox(loadString(GetParam().message), MB_ICONSTOP);
  if (GetParam().enter)
    QTest::keyClick(prefix(), Qt::Key_Return);
  else
    pressOk();
  EXPECT_TRUE(sheet->isVisible());
  // An outcome without a value means that the sheet has not finished, so OK was really stopped and
  // did not merely leave the window on show.
  EXPECT_FALSE(sheet->outcome().has_value());
  EXPECT_EQ(sheet->tabs().currentWidget(), &sheet->optionsPage());
  EXPECT_EQ(prefix()->text(), "qUarnex");
  EXPECT_EQ(destinationFiles(), before);
  // Lets pending work run before the last look, so a close that was only queued would be noticed.
  settle();
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, RefusedPrefixAtOkTest,
    ::testing::Values(AtOkCase{"Colon", "a:b", IDS_PREFIX_BAD_CHARACTER, false},
                      AtOkCase{"Space", "ab c", IDS_PREFIX_BAD_CHARACTER, false},
                      AtOkCase{"SemicolonWithEnter", "a;b", IDS_PREFIX_BAD_CHARACTER, true},
                      AtOkCase{"BeyondAsciiWithEnter", "\u00DCn\u00EF", IDS_PREFIX_BAD_CHARACTER, true},
                      AtOkCase{"DeviceWithEnter", "CON", IDS_PREFIX_DEVICE_NAME, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Browse takes a file whose name a DOS machine could not open from the medium
// with a box of its own; the file taken before stays.
class RefusedBiosNameTest : public MediaOptionsTest, public ::testing::WithParamInterface<const char*> {};

// Both files have 60000 bytes, the least that is accepted, so the second can be refused only for
// its name.
TEST_P(RefusedBiosNameTest, KeepsTheFileTakenBefore) {
  open();
  const auto good = releaseFolder() / "good.bio";
  writeFile(good, fillBytes(60000, 1));
  chooseBiosFile(qstr(good));
  const auto bad = releaseFolder() / GetParam();
  writeFile(bad, fillBytes(60000, 2));
  chooseBiosFile(qstr(bad), refusedImageFileText(qstr(bad)));
  // The stored path is in lower case while the box must name the refused file exactly as it was
  // chosen.
  EXPECT_EQ(sheet->optionsPage().biosFilePath(), qstr(good).toLower());
  EXPECT_EQ(sheet->optionsPage().biosFileName(), "good.bio");
  // One box in all: the first file was taken without any.
  ASSERT_EQ(prompter.boxTexts().size(), 1u);
  EXPECT_TRUE(prompter.boxTexts().front().contains(qstr(bad))) << "the box names the file as it is on disk";
}

// Some names hold a mark or letter that is not allowed, the others break the form: QS-B450M-0412
// has 13 characters before the point where 8 are allowed, rel.bio.bio has two points, and CON is a
// device. The tests are numbered because such names can't be test names.
INSTANTIATE_TEST_SUITE_P(Names, RefusedBiosNameTest,
                         ::testing::Values("50%off.bio", "a&b.bio", "my bios.bio", "QS-B450M-0412.bio",
                                           "a;b.bio", "CON.bio", "\u00FCn\u00EF.bio", "rel.bio.bio",
                                           "it's.bio"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

// The reason for a refusal decides the box: a bad name gets the text that names the file, a file
// that is too short the one about the expected format.
struct RefusedFieldCase {
  const char* name;
  const char* file;
  std::size_t size;
  bool dosNameRefused;  // else refused as a file not in the expected format
};

void PrintTo(const RefusedFieldCase& c, std::ostream* out) { *out << c.name; }

class RefusedBiosFieldTest : public MediaOptionsTest,
                             public ::testing::WithParamInterface<RefusedFieldCase> {};

// What the page shows is what the run uses: after a refusal the field shows the stored file again.
TEST_P(RefusedBiosFieldTest, ShowsTheStoredFileAgainAndTheMediumGetsIt) {
  const RefusedFieldCase& c = GetParam();
  open();
  // The name is in upper case to tell field and medium apart: the field shows the path as it was
  // chosen, the medium gets abcdefgh.bio.
  const auto good = releaseFolder() / "ABCDEFGH.BIO";
  writeFile(good, fillBytes(60000, 1));
  chooseBiosFile(qstr(good));
  const auto bad = releaseFolder() / c.file;
  writeFile(bad, fillBytes(c.size, 2));
  chooseBiosFile(qstr(bad), c.dosNameRefused ? refusedImageFileText(qstr(bad))
                                             : loadString(IDS_FILE_NOT_EXPECTED_FORMAT));
  EXPECT_EQ(control<QLineEdit>(Options::kBiosPathId)->text(), qstr(good));
  expectSuccess();
  pressOk();
  const auto written = destinationFiles();
  EXPECT_EQ(written.count("abcdefgh.bio"), 1u);
  // Looked for in lower case, because that is how names arrive on the medium. In any other case
  // the check could not fail.
  EXPECT_EQ(written.count(QString::fromUtf8(c.file).toLower().toStdString()), 0u);
}

// 59999 bytes is one short of the limit. The file with the bad name has the full 60000, so each
// case has just one fault.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedBiosFieldTest,
                         ::testing::Values(RefusedFieldCase{"NoDosName", "my bios.bio", 60000, true},
                                           RefusedFieldCase{"TooShort", "short.bio", 59999, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaOptionsTest, AFieldRefusedBeforeAnyFileWasTakenIsEmptied) {
  open();
  writeFile(releaseFolder() / "short.bio", fillBytes(59999, 3));
  // Nothing was taken before, so there is no path to go back to and the field must end up empty.
  chooseBiosFile(qstr(releaseFolder() / "short.bio"), loadString(IDS_FILE_NOT_EXPECTED_FORMAT));
  EXPECT_TRUE(control<QLineEdit>(Options::kBiosPathId)->text().isEmpty());
}

TEST_F(MediaOptionsTest, TheRefusedBiosNameMessageSaysWhy) {
  EXPECT_EQ(
      refusedImageFileText("/r/50%off.bio").toStdString(),
      "The BIOS file /r/50%off.bio cannot be put on the medium: a DOS machine could not open it from there.  "
      "A file name on the medium can have up to 8 of the letters A to Z, the digits 0 to 9 and the "
      "characters  ! # $ ( ) - @ _ { } ~  before its point and up to 3 after it, and cannot be the name of "
      "a device such as CON or LPT1.");
}

// The marks each message lists, read from its text, are the rule's own.
TEST_F(MediaOptionsTest, TheMessagesListTheMarksOfTheDosNameRule) {
  // The rule's marks as one string. The lists are compared with it as they stand, so the order in
  // the messages has to match too.
  const QString rule = QString::fromUtf16(kDosNameMarks);
  // Keeps punctuation and symbols and drops letters, digits and blanks, which leaves just the
  // marks of a list.
  const auto marksListed = [](const QString& list) {
    QString marks;
    for (const QChar c : list)
      if (c.isPunct() || c.isSymbol()) marks += c;
    return marks;
  };
  const QString prefix = loadString(IDS_PREFIX_BAD_CHARACTER);
  // Starts at the tab because the sentence before it ends in a colon, which would otherwise be
  // counted as a mark.
  EXPECT_EQ(marksListed(prefix.mid(prefix.indexOf(u'\t'))), rule);
  const QString refused = refusedImageFileText(QStringLiteral("BIOS"));
  // Two blanks set the list off from the words around it. The search includes them to find its
  // ends, so the commas and the points elsewhere in the text stay out.
  const qsizetype from = refused.indexOf(QStringLiteral("characters  ")),
                  to = refused.indexOf(QStringLiteral("  before"));
  ASSERT_GT(to, from);
  EXPECT_EQ(marksListed(refused.mid(from, to - from)), rule);
}

struct PartNameCase {
  const char* name;
  Release release;
  const char* second;  // the second (last) part's name
  bool refused;
};

void PrintTo(const PartNameCase& c, std::ostream* out) { *out << c.name; }

class PartNameTest : public MediaOptionsTest, public ::testing::WithParamInterface<PartNameCase> {};

// Only a modules release's parts are copied, so only their names must be DOS names.
TEST_P(PartNameTest, AModulesReleasesPartsMustBeDosNames) {
  const PartNameCase& c = GetParam();
  open(c.release);
  const auto first = releaseFolder() / "two.bio";
  // The first part has a sound name and is a module image in every case, so only the second part's
  // name and the kind of workspace make a difference.
  fixture::writePartChain(releaseFolder(), "two.bio", fixture::firstPartOfModuleRelease(c.second),
                          {c.second});
  // The box names the part in upper case and without a folder, unlike a refused first file, which
  // is named with its path.
  const QString part = QString::fromUtf8(c.second).toUpper();
  chooseBiosFile(qstr(first), c.refused ? refusedImageFileText(part) : QString());
  // A refused part refuses the whole choice: nothing is stored, not even the first file, whose own
  // name is fine.
  EXPECT_EQ(sheet->optionsPage().biosFilePath(), c.refused ? QString() : qstr(first).toLower());
  EXPECT_EQ(sheet->optionsPage().biosFileName(), c.refused ? QString() : QString("two.bio"));
}

// two_part2 has 9 characters, one too many, and .bios has one letter too many after the point. The
// last case repeats the semicolon of the first with a plain release, where it does no harm.
INSTANTIATE_TEST_SUITE_P(
    Chains, PartNameTest,
    ::testing::Values(PartNameCase{"ASemicolon", Release::ModulesWithLogo, "two;2.bio", true},
                      PartNameCase{"ASpace", Release::ModulesWithLogo, "two 2.bio", true},
                      PartNameCase{"NineCharacters", Release::ModulesWithLogo, "two_part2.bio", true},
                      PartNameCase{"AFourLetterExtension", Release::ModulesWithLogo, "two_2.bios", true},
                      PartNameCase{"ADosName", Release::ModulesWithLogo, "two_2.bio", false},
                      PartNameCase{"APlainReleaseCopiesNoPart", Release::Plain, "two;2.bio", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs with the next test: 59999 bytes are refused and 60000 taken.
TEST_F(MediaOptionsTest, ABioOneByteShortOf60000IsRefused) {
  open();
  writeFile(releaseFolder() / "Short.bio", fillBytes(59999, 3));
  chooseBiosFile(qstr(releaseFolder() / "Short.bio"), loadString(IDS_FILE_NOT_EXPECTED_FORMAT));
  EXPECT_TRUE(sheet->optionsPage().biosFilePath().isEmpty());
}

TEST_F(MediaOptionsTest, ABioOf60000BytesIsTakenLowerCasedAndCopied) {
  open();
  const auto big = releaseFolder() / "Images" / "Big.BIO";
  writeFile(big, fillBytes(60000, 4));
  chooseBiosFile(qstr(big));
  // The path and the name are stored in lower case while the field keeps the path as chosen. The
  // copy on the medium takes the stored name.
  EXPECT_EQ(sheet->optionsPage().biosFilePath(), qstr(big).toLower());
  EXPECT_EQ(sheet->optionsPage().biosFileName(), "big.bio");
  EXPECT_EQ(control<QLineEdit>(Options::kBiosPathId)->text(), qstr(big));
  expectSuccess();
  pressOk();
  EXPECT_EQ(destinationFiles()["big.bio"], fillBytes(60000, 4));
}

TEST_F(MediaOptionsTest, TheFieldIsCheckedEvenWhenBrowseIsCancelled) {
  open();
  writeFile(releaseFolder() / "small.bio", fillBytes(100, 3));
  // The box is ticked first because the Browse button is disabled without it.
  control<QCheckBox>(Options::kBiosFileId)->click();
  control<QLineEdit>(Options::kBiosPathId)->setText(qstr(releaseFolder() / "small.bio"));
  // The empty answer cancels the dialog, yet the path typed before is checked when Browse returns.
  // Its 100 bytes are far below 60000, so the box must appear.
  prompter.expectOpenFile({});
  prompter.expectBox(loadString(IDS_FILE_NOT_EXPECTED_FORMAT), MB_ICONSTOP);
  control<QPushButton>(Options::kBiosBrowseId)->click();
}

TEST_F(MediaOptionsTest, TheBiosFileBoxEnablesItsBrowseButton) {
  open();
  auto* browse = control<QPushButton>(Options::kBiosBrowseId);
  EXPECT_FALSE(browse->isEnabled());
  control<QCheckBox>(Options::kBiosFileId)->click();
  EXPECT_TRUE(browse->isEnabled());
  control<QCheckBox>(Options::kBiosFileId)->click();
  EXPECT_FALSE(browse->isEnabled());
}

// The two utilities differ in length and contents, so the comparison tells which of them was
// copied and not just under which name.
TEST_F(MediaOptionsTest, AModulesReleaseWithBothUtilitiesTakesOmbrel2) {
  open(Release::ModulesWithLogo);
  writeFile(releaseFolder() / "OMBREL.EXE", fillBytes(1000, 1));
  writeFile(releaseFolder() / "ombrel2.exe", fillBytes(1200, 2));
  control<QCheckBox>(Options::kCopyUtilityId)->click();
  EXPECT_EQ(sheet->optionsPage().flashUtilityName(), "ombrel2.exe");
  expectSuccess();
  pressOk();
  const auto files = destinationFiles();
  EXPECT_EQ(files.at("ombrel2.exe"), fillBytes(1200, 2));
  EXPECT_FALSE(files.contains("ombrel.exe"));
}

TEST_F(MediaOptionsTest, APlainReleaseTakesOmbrelFoundWithoutRegardToCase) {
  open();
  writeFile(releaseFolder() / "ombrel2.exe", fillBytes(1200, 2));
  writeFile(releaseFolder() / "OMBREL.EXE", fillBytes(1000, 1));
  control<QCheckBox>(Options::kCopyUtilityId)->click();
  EXPECT_EQ(sheet->optionsPage().flashUtilityName(), "ombrel.exe");
  expectSuccess();
  pressOk();
  EXPECT_EQ(destinationFiles().at("ombrel.exe"), fillBytes(1000, 1));
}

TEST_F(MediaOptionsTest, UncheckingTheUtilityCopiesNothing) {
  open();
  writeFile(releaseFolder() / "ombrel.exe", fillBytes(1000, 1));
  control<QCheckBox>(Options::kCopyUtilityId)->click();
  // The second click takes the tick away again. The utility had been found by then, so the box
  // alone decides whether it is copied.
  control<QCheckBox>(Options::kCopyUtilityId)->click();
  expectSuccess();
  pressOk();
  EXPECT_FALSE(destinationFiles().contains("ombrel.exe"));
}

TEST_F(MediaOptionsTest, AMissingUtilityAsksForItsFolderAndACancelUnchecksTheBox) {
  open();
  // The release folder holds no utility, so the tick leads to a question for its folder. The empty
  // answer cancels that, and the box must not stay ticked without a file.
  prompter.expectFolder({});
  control<QCheckBox>(Options::kCopyUtilityId)->click();
  EXPECT_FALSE(control<QCheckBox>(Options::kCopyUtilityId)->isChecked());
  ASSERT_FALSE(prompter.asked().empty());
  EXPECT_EQ(prompter.asked().back().text, loadString(IDS_LOCATE_FLASH_TOOL));
}

TEST_F(MediaOptionsTest, CreateBatchFileCheckedAgainEnablesOnlyTheWorkspacesComponents) {
  openWorkspace(Release::FanControl);
  makeSheet();
  auto* batch = control<QCheckBox>(Files::kCreateBatchId);
  // The batch file is ticked at first, so this click clears it and every component box must be
  // disabled. The second click must not simply enable all of them again.
  batch->click();
  for (int id : {Files::kSetupId, Files::kSmbiosId, Files::kFanControlId, Files::kSplashId, Files::kBomId})
    EXPECT_FALSE(control<QCheckBox>(id)->isEnabled()) << id;
  batch->click();
  EXPECT_TRUE(control<QCheckBox>(Files::kSetupId)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(Files::kSmbiosId)->isEnabled());
  for (int id : {Files::kFanControlId, Files::kSplashId, Files::kBomId})
    EXPECT_FALSE(control<QCheckBox>(id)->isEnabled()) << id;
  // The splash and BOM boxes are hidden besides being disabled. For the fan control box only the
  // disabled state is checked.
  EXPECT_TRUE(control<QCheckBox>(Files::kSplashId)->isHidden());
  EXPECT_TRUE(control<QCheckBox>(Files::kBomId)->isHidden());
}

}  // namespace
}  // namespace gui_test
