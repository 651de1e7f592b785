#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "MediaFixture.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Options = GenerateFloppyOptionsPage;
using Files = GenerateFloppyFilesPage;

class MediaOptionsTest : public MediaFixture {
 protected:
  void open(Release kind = Release::Plain) {
    map = openWorkspace(kind);
    makeSheet();
    chooseDestination();
    showOptions();
  }
  QLineEdit* prefix() const { return control<QLineEdit>(Options::kPrefixId); }
  void loseFocus(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
    QCoreApplication::processEvents();
  }
  void expectSuccess() { prompter.expectBox(loadString(IDS_FILES_COPIED), MB_ICONINFORMATION); }
  std::filesystem::path releaseFolder() const { return std::filesystem::path(map.toStdString()).parent_path(); }

  QString map;
};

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
  sheet->tabs().setCurrentIndex(0);
  prefix()->setText(GetParam().typed);
  if (GetParam().message) prompter.expectBox(loadString(GetParam().message), MB_ICONSTOP);
  loseFocus(prefix());
  EXPECT_EQ(prefix()->text(), GetParam().kept);
  if (GetParam().message) {
    EXPECT_EQ(sheet->tabs().currentWidget(), &sheet->optionsPage());
    EXPECT_EQ(prefix()->selectedText(), GetParam().kept);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixTest,
    ::testing::Values(PrefixCase{"LettersAndDigitsAreTakenAsTyped", "Ab1-c_2", 0, "Ab1-c_2"},
                      PrefixCase{"OnlySpacesAreEmpty", "   ", IDS_PREFIX_EMPTY, "qUarnex"},
                      PrefixCase{"ASpaceInsideIsRefused", "ab c", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
                      PrefixCase{"ALeadingSpaceIsRefused", " abc", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
                      PrefixCase{"AColonIsRefused", "a:b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
                      PrefixCase{"AnAmpersandIsRefused", "a&b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
                      PrefixCase{"ACaretIsRefused", "a^b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
                      PrefixCase{"APercentIsRefused", "a%b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"},
                      PrefixCase{"AQuoteIsRefused", "a\"b", IDS_PREFIX_BAD_CHARACTER, "qUarnex"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaOptionsTest, TheBadCharacterMessageListsThemWordForWord) {
  EXPECT_EQ(loadString(IDS_PREFIX_BAD_CHARACTER).toStdString(),
            "A common prefix name cannot contain any of the following characters:\n\n\t\\  /  :  *  ?  \\\"  <  >  "
            "|  &  ^  %  space");
}

TEST_F(MediaOptionsTest, ATypedPrefixIsUsedForTheIniFile) {
  open();
  prefix()->setText("Ab1-c_2");
  loseFocus(prefix());
  expectSuccess();
  pressOk();
  EXPECT_TRUE(destinationFiles().contains("Ab1-c_2.ini"));
}

class RefusedPrefixAtOkTest : public MediaOptionsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedPrefixAtOkTest, KeepsTheSheetOpenAndWritesNothing) {
  open();
  sheet->tabs().setCurrentIndex(0);
  prefix()->setText(QString::fromUtf8(GetParam()));
  prompter.expectBox(loadString(IDS_PREFIX_BAD_CHARACTER), MB_ICONSTOP);
  pressOk();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_FALSE(sheet->outcome().has_value());
  EXPECT_EQ(sheet->tabs().currentWidget(), &sheet->optionsPage());
  EXPECT_EQ(prefix()->text(), "qUarnex");
  EXPECT_TRUE(destinationFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Prefixes, RefusedPrefixAtOkTest, ::testing::Values("a:b", "ab c"),
                         [](const auto& info) { return info.index == 0 ? "Colon" : "Space"; });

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
  control<QCheckBox>(Options::kBiosFileId)->click();
  control<QLineEdit>(Options::kBiosPathId)->setText(qstr(releaseFolder() / "small.bio"));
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
  control<QCheckBox>(Options::kCopyUtilityId)->click();
  expectSuccess();
  pressOk();
  EXPECT_FALSE(destinationFiles().contains("ombrel.exe"));
}

TEST_F(MediaOptionsTest, AMissingUtilityAsksForItsFolderAndACancelUnchecksTheBox) {
  open();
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
  batch->click();
  for (int id : {Files::kSetupId, Files::kSmbiosId, Files::kFanControlId, Files::kSplashId, Files::kBomId})
    EXPECT_FALSE(control<QCheckBox>(id)->isEnabled()) << id;
  batch->click();
  EXPECT_TRUE(control<QCheckBox>(Files::kSetupId)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(Files::kSmbiosId)->isEnabled());
  for (int id : {Files::kFanControlId, Files::kSplashId, Files::kBomId})
    EXPECT_FALSE(control<QCheckBox>(id)->isEnabled()) << id;
  EXPECT_TRUE(control<QCheckBox>(Files::kSplashId)->isHidden());
  EXPECT_TRUE(control<QCheckBox>(Files::kBomId)->isHidden());
}

}  // namespace
}  // namespace gui_test
