// The installation files dialog driven as a user would, against the real
// server and engine: its states by workspace, what Generate writes and says,
// and the update package as pefile and wrestool read it.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "ErrorCloseTest.h"
#include "OutputDialogTest.h"
#include "PellarTemplateData.h"
#include "engine/FlashImageCheck.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/GenerateInstallFilesDlg.h"
#include "gui/output/UpdatePackage.h"
#include "platform/files/FileFailure.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/ScopedFileSizeLimit.h"
#include "testing/builders/PeOracle.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;
using Dlg = GenerateInstallFilesDlg;
using Bytes = std::vector<std::uint8_t>;

// Opens a workspace with all four component bits. Image comparisons take SUB_SYS_MASK_ENVCTL out
// again, because the image and package groups have no fan-control box.
constexpr LONG kAll = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL | SUB_SYS_MASK_FLEX;
const QString kDialogClass = QStringLiteral("qrn::gui::GenerateInstallFilesDlg");

// A file that cannot be opened reads as an empty vector, the same as an empty file, so tests that
// care about the difference ask fs::exists.
Bytes bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// The template the program carries, as a file the oracles read.
void writeTemplate(const fs::path& path) {
  const std::span<const unsigned char> program = pellarTemplateBytes();
  // A fatal assertion returns from this helper only; the test that called it runs on with the
  // failure recorded.
  ASSERT_FALSE(program.empty());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be measured or read as soon as the helper returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
}

// Clicks an output's box when it is not already as wanted.
void setOutput(QDialog& d, int id, bool on) {
  // A click toggles, so comparing first makes the call right whatever state the workspace gave the
  // box at opening.
  if (box(d, id)->isChecked() != on) click(d, id);
}

// Tests open a workspace, queue the box they expect, then drive the dialog in a script given to
// run(). What Generate wrote is compared with what the server writes when asked directly with the
// same mask, so no expected bytes are stored here.
class InstallFilesTest : public OutputDialogTest {
 protected:
  CComPtr<IWorkspace> workspace() { return app->document()->workspace(); }
  QTreeWidget* tree() { return qobject_cast<QTreeWidget*>(app->childFrame()->treeView()); }
  // Runs the dialog through the menu command; the script drives it and the
  // dialog's result is what it ended with.
  int run(const std::function<void(QDialog&)>& script) {
    return runDialog(kDialogClass, ID_GENERATE_INSTALL_FILES, script);
  }
  // The box Generate shows, announced when Generate is pressed (after the file dialogs).
  void expectOnGenerate(const QString& text, unsigned style) { pending_.emplace_back(text, style); }
  void generate(QDialog& d) {
    // Queued boxes reach the prompter only now, behind the save-file answers that browse()
    // announced earlier in the script. Clearing the queue keeps a second Generate from announcing
    // them again.
    for (const auto& [text, style] : pending_) prompter.expectBox(text, style);
    pending_.clear();
    click(d, Dlg::kGenerateId);
  }
  // Browse of one output answers `path`.
  void browse(QDialog& d, int browseId, const fs::path& path) {
    // The answer has to be in place before the click, because the click itself brings up the file
    // dialog.
    prompter.expectSaveFile(qstr(path));
    click(d, browseId);
  }
  // Generate with only `output` on, written to `target`: a failure keeps the dialog open.
  void generateOnlyAndFail(QDialog& d, int output, int browseId, const fs::path& target) {
    // These clicks toggle, so the workspace must be one whose dialog opens with all three outputs
    // on, such as CMOS, SMBIOS and FLEX together; otherwise an output would be switched on here
    // instead of off.
    for (int id : {Dlg::kIniId, Dlg::kBioId, Dlg::kPackageId})
      if (id != output) click(d, id);
    browse(d, browseId, target);
    generate(d);
    EXPECT_TRUE(d.isVisible());
  }
  // The reference image, made by the server from the workspace as it stands at the time of the
  // call. A test that changes the module selection must therefore take its first image before the
  // change, and needs another name only to keep both files.
  Bytes directImage(LONG mask, const std::string& name = "direct.bio") {
    const fs::path path = folder() / name;
    EXPECT_EQ(workspace()->DumpBio(toBstr(qstr(path)), mask), S_OK);
    return bytesOf(path);
  }
  // Puts one optional module into the update, found by its exact short description, so that the
  // image grows or changes. A failure inside ends this helper but not the calling test.
  void selectModule(const wchar_t* shortDescription) {
    CComPtr<IFlex> flex;
    ASSERT_EQ(workspace()->get_Flex(&flex), S_OK);
    CComPtr<IFlexModuleList> list;
    ASSERT_EQ(flex->get_OptionalModuleList(&list), S_OK);
    CComPtr<IFlexModule> module;
    // The old reference is released before GetNext writes the next one into the same pointer; the
    // walk ends when the list hands back no module.
    for (list->GetFirst(&module); module; module.Release(), list->GetNext(&module)) {
      CComBSTR text;
      module->get_ShortDescription(&text);
      if (toQString(text) == QString::fromWCharArray(shortDescription)) {
        ASSERT_EQ(module->put_InUpdate(VARIANT_TRUE), S_OK);
        return;
      }
    }
    // Reaching the end of the list is a failure, so a renamed module cannot leave a test running
    // quietly with its selection unchanged.
    FAIL() << "no module " << QString::fromWCharArray(shortDescription).toStdString();
  }
  // The package holds the image as "RAW_FILE"/125/neutral and every template resource unchanged.
  void expectPackage(const fs::path& package, const Bytes& image) {
    // The untouched template is written out and read by the same tool as the package, so the two
    // resource lists can be compared entry by entry.
    const fs::path original = folder() / "template.exe";
    writeTemplate(original);
    const fixture::PeOracleView before = fixture::pefileView(original);
    const fixture::PeOracleView after = fixture::pefileView(package);
    EXPECT_TRUE(after.checksumValid);
    // Exactly one more resource, together with the searches below, rules out a second image: a
    // package that kept the image of an earlier run would have two more than the template.
    ASSERT_EQ(after.resources.size(), before.resources.size() + 1);
    for (const fixture::PeOracleResource& r : before.resources)
      EXPECT_NE(std::find(after.resources.begin(), after.resources.end(), r), after.resources.end());
    const fixture::PeOracleResource added{"RAW_FILE", "125", 0, image};
    EXPECT_NE(std::find(after.resources.begin(), after.resources.end(), added), after.resources.end());
    // A second tool, independent of pefile, has to find the same bytes under the same type and
    // name.
    const Bytes extracted = fixture::wrestoolExtract(package, "RAW_FILE", "125", 0);
    EXPECT_EQ(extracted, image);
    // The template's own check, run natively on what it would carry.
    EXPECT_TRUE(flash_image::checkFrame(extracted));
  }

 private:
  // Text and style of the boxes waiting for the next generate(), in the order they will be
  // announced.
  std::vector<std::pair<QString, unsigned>> pending_;
};

// --- the states Initialisation leaves, by workspace -------------------------

struct InitialCase {
  // Also becomes the suffix of the test's name, so it must be unique among the cases and made of
  // letters and digits.
  const char* name;
  Release release;
  LONG mask;
  std::vector<ControlState> states;
};
// GoogleTest finds this by the type's namespace and prints the case's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const InitialCase& c, std::ostream* out) { *out << c.name; }

// Three mixes of components: INI parts alone, modules alone, and everything. The Generate tests
// below rely on these starting states: with CMOS alone only the INI name is reported missing, and
// with FLEX alone the image and the package are written without a click on any output box.
const InitialCase kInitialCases[] = {
    {"NoModules",
     Release::FanControl,
     SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS,
     {{Dlg::kIniId, true, true, true},
      {Dlg::kIniSetupId, true, true, true},
      {Dlg::kIniSmbiosId, true, true, true},
      {Dlg::kIniFanControlId, false, true, false},
      {Dlg::kBioId, true, false, false},
      {Dlg::kPackageId, true, false, false},
      {Dlg::kBioSetupId, true, false, false},
      {Dlg::kBioSmbiosId, true, false, false},
      {Dlg::kBioModulesId, false, false, false},
      {Dlg::kPackageSetupId, true, false, false},
      {Dlg::kPackageSmbiosId, true, false, false},
      {Dlg::kPackageModulesId, false, false, false},
      {Dlg::kBioFileId, true, false, false},
      {Dlg::kBioBrowseId, true, false, false},
      {Dlg::kPackageFileId, true, false, false},
      {Dlg::kPackageBrowseId, true, false, false}}},
    {"ModulesOnly",
     Release::ModulesWithLogo,
     SUB_SYS_MASK_FLEX,
     {{Dlg::kIniId, true, true, false},
      {Dlg::kIniSetupId, false, true, false},
      {Dlg::kIniSmbiosId, false, true, false},
      {Dlg::kIniFanControlId, false, true, false},
      {Dlg::kBioSetupId, false, true, false},
      {Dlg::kBioSmbiosId, false, true, false},
      {Dlg::kPackageSetupId, false, true, false},
      {Dlg::kPackageSmbiosId, false, true, false},
      {Dlg::kBioId, true, true, true},
      {Dlg::kPackageId, true, true, true},
      {Dlg::kBioModulesId, true, true, true},
      {Dlg::kPackageModulesId, true, true, true},
      {Dlg::kBioBrowseId, true, true, false},
      {Dlg::kPackageBrowseId, true, true, false}}},
    {"AllComponents",
     Release::ModulesWithLogo,
     kAll,
     {{Dlg::kIniId, true, true, true},
      {Dlg::kIniSetupId, true, true, true},
      {Dlg::kIniSmbiosId, true, true, true},
      {Dlg::kIniFanControlId, true, true, true},
      {Dlg::kBioId, true, true, true},
      {Dlg::kBioSetupId, true, true, true},
      {Dlg::kBioSmbiosId, true, true, true},
      {Dlg::kBioModulesId, true, true, true},
      {Dlg::kPackageId, true, true, true},
      {Dlg::kPackageSetupId, true, true, true},
      {Dlg::kPackageSmbiosId, true, true, true},
      {Dlg::kPackageModulesId, true, true, true},
      {Dlg::kBioBrowseId, true, true, false},
      {Dlg::kPackageBrowseId, true, true, false}}},
};

class InstallFilesInitialTest : public InstallFilesTest, public ::testing::WithParamInterface<InitialCase> {};

TEST_P(InstallFilesInitialTest, ControlsFollowTheWorkspacesComponents) {
  open(GetParam().release, GetParam().mask);
  run([&](QDialog& d) {
    expectStates(d, GetParam().states);
    // A script that leaves the dialog open ends with this click. One whose Generate succeeds has
    // none, since success closes the dialog.
    click(d, 2);
  });
}

INSTANTIATE_TEST_SUITE_P(Workspaces, InstallFilesInitialTest, ::testing::ValuesIn(kInitialCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallFilesTest, OutputTogglesEnableTheirGroupAndGenerateFollowsTheOthers) {
  open(Release::ModulesWithLogo, kAll);
  run([&](QDialog& d) {
    // All outputs start on. With INI and image off, the package alone keeps Generate enabled; with
    // the package off too, nothing is left to generate and the button goes grey; the image
    // switched on again brings back both its group and the button.
    click(d, Dlg::kIniId);
    click(d, Dlg::kBioId);
    EXPECT_FALSE(box(d, Dlg::kIniSetupId)->isEnabled());
    EXPECT_FALSE(control(d, Dlg::kBioBrowseId)->isEnabled());
    EXPECT_TRUE(control(d, Dlg::kGenerateId)->isEnabled());
    click(d, Dlg::kPackageId);
    EXPECT_FALSE(control(d, Dlg::kGenerateId)->isEnabled());
    click(d, Dlg::kBioId);
    EXPECT_TRUE(box(d, Dlg::kBioSmbiosId)->isEnabled());
    EXPECT_TRUE(control(d, Dlg::kBioFileId)->isEnabled());
    EXPECT_TRUE(control(d, Dlg::kGenerateId)->isEnabled());
    click(d, 2);
  });
}

// --- Generate -----------------------------------------------------------------

TEST_F(InstallFilesTest, TwoOutputsWithoutNamesGiveOneBoxAndTheDialogStaysOpen) {
  open(Release::ModulesWithLogo, kAll);
  // Each missing name adds a newline and its own line, which is why the text starts with a newline
  // even when only one name is missing. The INI comes before the image.
  expectOnGenerate(QStringLiteral("\n") + loadString(IDS_INI_NAME_MISSING) + QStringLiteral("\n") +
                       loadString(IDS_BIO_NAME_MISSING),
                   MB_ICONERROR);
  run([&](QDialog& d) {
    click(d, Dlg::kPackageId);
    generate(d);
    EXPECT_TRUE(d.isVisible());
    // Rejected is also the result a QDialog starts with, so this shows that Generate did not
    // accept the dialog.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    click(d, 2);
  });
}

TEST_F(InstallFilesTest, AllThreeOutputsAreWrittenAsTheServerWritesThemAndTheTreeGoesBackToMySystem) {
  open(Release::ModulesWithLogo, kAll);
  QTreeWidget* t = tree();
  // Moves the selection off the top item first; otherwise the check after the run would hold even
  // if Generate never touched the tree.
  t->setCurrentItem(t->topLevelItem(0)->child(0));
  const fs::path ini = folder() / "out.ini", bio = folder() / "out.bio", package = folder() / "out.exe";
  expectOnGenerate(formatText(loadString(IDS_GENERATED_FILES), {QStringLiteral("INI and BIO and CBU")}),
                   MB_ICONINFORMATION);
  EXPECT_EQ(run([&](QDialog& d) {
              click(d, Dlg::kIniFanControlId);  // the fan-control tree is not configured
              browse(d, Dlg::kIniBrowseId, ini);
              browse(d, Dlg::kBioBrowseId, bio);
              browse(d, Dlg::kPackageBrowseId, package);
              EXPECT_EQ(qobject_cast<QLineEdit*>(control(d, Dlg::kIniFileId))->text(), qstr(ini));
              generate(d);
            }),
            QDialog::Accepted);
  EXPECT_EQ(t->currentItem(), t->topLevelItem(0));

  const fs::path directIni = folder() / "direct.ini";
  // The mask repeats the boxes left on in the INI group: setup and SMBIOS. Fan control was
  // switched off in the script, and modules have no box in that group.
  ASSERT_EQ(workspace()->DumpIni(toBstr(qstr(directIni)), SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS, 0), S_OK);
  EXPECT_EQ(bytesOf(ini), bytesOf(directIni));
  // kAll without the fan-control bit leaves CMOS, SMBIOS and FLEX, the three boxes of the image
  // group, all still on. The package group has the same three, so one reference image serves both.
  const Bytes image = directImage(kAll & ~SUB_SYS_MASK_ENVCTL);
  EXPECT_EQ(bytesOf(bio), image);
  expectPackage(package, image);
  // The package's temporary files are gone.
  for (const auto& entry : fs::directory_iterator(folder()))
    EXPECT_NE(entry.path().filename().string().rfind(".package-", 0), 0u) << entry.path();
}

TEST_F(InstallFilesTest, ModulesOnlyWorkspaceWritesImageAndPackageWithTheModulesMaskOnly) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_FLEX);
  const fs::path bio = folder() / "out.bio", package = folder() / "out.exe";
  // The INI output starts off in a workspace of modules alone, so its name is absent from the
  // message although the script never touches its box.
  expectOnGenerate(formatText(loadString(IDS_GENERATED_FILES), {QStringLiteral("BIO and CBU")}),
                   MB_ICONINFORMATION);
  run([&](QDialog& d) {
    browse(d, Dlg::kBioBrowseId, bio);
    browse(d, Dlg::kPackageBrowseId, package);
    generate(d);
  });
  // A stray CMOS or SMBIOS bit passed on by the dialog would have to show as a difference from
  // this image.
  const Bytes image = directImage(SUB_SYS_MASK_FLEX);
  EXPECT_EQ(bytesOf(bio), image);
  expectPackage(package, image);
}

TEST_F(InstallFilesTest, UnconfiguredFanControlStopsWith60929AndWritesNothing) {
  open(Release::ModulesWithLogo, kAll);
  const fs::path ini = folder() / "out.ini", bio = folder() / "out.bio";
  expectOnGenerate(loadString(IDS_CONFIGURE_THERMAL_FIRST), MB_ICONERROR);
  run([&](QDialog& d) {
    // With the package off and both names given, the fan-control tree is the only thing left that
    // can stop the run.
    click(d, Dlg::kPackageId);
    browse(d, Dlg::kIniBrowseId, ini);
    browse(d, Dlg::kBioBrowseId, bio);
    generate(d);
    EXPECT_TRUE(d.isVisible());
    click(d, 2);
  });
  EXPECT_FALSE(fs::exists(ini));
  // Nothing was wrong with the image's own settings: the refusal over the INI ends the run before
  // the image's turn.
  EXPECT_FALSE(fs::exists(bio));
}

TEST_F(InstallFilesTest, ImageWithoutVariablesGives215StopsBeforeThePackageAndDisablesItsBoxes) {
  open(Release::ModulesWithoutVariables, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
  const fs::path bio = folder() / "out.bio", package = folder() / "out.exe";
  expectOnGenerate(loadString(IDS_NO_NON_FLEX), MB_ICONERROR);
  QTreeWidget* t = tree();
  t->setCurrentItem(t->topLevelItem(0)->child(0));
  run([&](QDialog& d) {
    // Switches the INI off, so the image is the first output tried and its failure is the one
    // reported.
    click(d, Dlg::kIniId);
    browse(d, Dlg::kBioBrowseId, bio);
    browse(d, Dlg::kPackageBrowseId, package);
    generate(d);
    // Only the image group pays for the failure: its setup and SMBIOS boxes are cleared and
    // disabled, since this release's image cannot take those settings.
    for (int id : {Dlg::kBioSetupId, Dlg::kBioSmbiosId}) {
      EXPECT_FALSE(box(d, id)->isChecked()) << id;
      EXPECT_FALSE(box(d, id)->isEnabled()) << id;
    }
    // The package group keeps its own boxes as they were, because the run stopped before the
    // package was tried.
    EXPECT_TRUE(box(d, Dlg::kPackageSetupId)->isChecked());
    click(d, 2);
  });
  EXPECT_FALSE(fs::exists(package));
  // A requested flash image sends the tree back to its top even when it failed.
  EXPECT_EQ(t->currentItem(), t->topLevelItem(0));
}

// A question fits every string's room in the project's releases; an older
// release declares only each string's maximum and its zero.
struct NarrowRoomCase {
  const char* name;
  // The last two are the boxes that the failure for an image without variables clears; here the
  // test requires them to stay on.
  int output, browseId, setupId, smbiosId;
};
void PrintTo(const NarrowRoomCase& c, std::ostream* out) { *out << c.name; }

// The package is built from an image of its own, so the same overlong question has to stop either
// output with the same message.
const NarrowRoomCase kNarrowRoom[] = {
    {"FlashImage", Dlg::kBioId, Dlg::kBioBrowseId, Dlg::kBioSetupId, Dlg::kBioSmbiosId},
    {"Package", Dlg::kPackageId, Dlg::kPackageBrowseId, Dlg::kPackageSetupId, Dlg::kPackageSmbiosId},
};

class InstallFilesNarrowRoomTest : public InstallFilesTest,
                                   public ::testing::WithParamInterface<NarrowRoomCase> {};

TEST_P(InstallFilesNarrowRoomTest, AQuestionLongerThanTheImagesRoomNamesTheCauseAndKeepsTheBoxes) {
  open(Release::ModulesWithNarrowSmbios, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(workspace()->get_SmbiosList(&smbios), S_OK);
  CComPtr<ISmbiosNode> manufacturer;
  ASSERT_EQ(smbios->GetFirst(&manufacturer), S_OK);
  // With the prompt flag on, the text put as the value below is the question. At 44 characters it
  // is longer than the room this release's image declares for the string.
  ASSERT_EQ(manufacturer->put_Prompt(VARIANT_TRUE), S_OK);
  ASSERT_EQ(manufacturer->put_Value(toBstr(QStringLiteral("Which manufacturer should the system report?"))),
            S_OK);
  const fs::path target = folder() / "out.file";
  expectOnGenerate(loadString(IDS_VARIABLE_TOO_LONG), MB_ICONERROR);
  run([&](QDialog& d) {
    generateOnlyAndFail(d, GetParam().output, GetParam().browseId, target);
    // Unlike an image without variables, this one can take the settings once the text is
    // shortened, so the boxes must remain usable.
    for (int id : {GetParam().setupId, GetParam().smbiosId}) {
      EXPECT_TRUE(box(d, id)->isChecked()) << id;
      EXPECT_TRUE(box(d, id)->isEnabled()) << id;
    }
    click(d, 2);
  });
  EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Outputs, InstallFilesNarrowRoomTest, ::testing::ValuesIn(kNarrowRoom),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallFilesTest, TooLargeImageGives210) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_FLEX);
  // The optional module is what pushes the image over its limit; the same release without it
  // generates normally in the tests above.
  selectModule(L"Diagnostics Suite");
  const fs::path bio = folder() / "out.bio";
  expectOnGenerate(loadString(IDS_BIO_TOO_LARGE), MB_ICONERROR);
  run([&](QDialog& d) {
    click(d, Dlg::kPackageId);
    browse(d, Dlg::kBioBrowseId, bio);
    generate(d);
    click(d, 2);
  });
  EXPECT_FALSE(fs::exists(bio));
}

struct MissingFolderCase {
  const char* name;
  int output;  // the output check box left on
  int browseId;
  // The package shares the image's error text, so the cases differ in output but only two messages
  // occur.
  int message;
};
void PrintTo(const MissingFolderCase& c, std::ostream* out) { *out << c.name; }

const MissingFolderCase kMissingFolder[] = {
    {"Ini", Dlg::kIniId, Dlg::kIniBrowseId, IDS_ERROR_GENERATING_INI},
    {"FlashImage", Dlg::kBioId, Dlg::kBioBrowseId, IDS_ERROR_GENERATING_BIO},
    {"Package", Dlg::kPackageId, Dlg::kPackageBrowseId, IDS_ERROR_GENERATING_BIO},
};

class InstallFilesMissingFolderTest : public InstallFilesTest,
                                      public ::testing::WithParamInterface<MissingFolderCase> {};

TEST_P(InstallFilesMissingFolderTest, GivesTheOutputsErrorAnd216AndNoFile) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
  // The parent folder is never created, so opening the file fails with the system's reason for a
  // missing path.
  const fs::path target = folder() / "missing" / "out.file";
  // Three lines: the output's own error, the general line about the destination, then the full
  // path with the system's reason. The full-disk test of the package expects the same shape with
  // another reason.
  expectOnGenerate(loadString(GetParam().message) + QStringLiteral("\n") +
                       loadString(IDS_DESTINATION_NO_SPACE) + QStringLiteral("\n") + qstr(target) +
                       QStringLiteral(": No such file or directory"),
                   MB_ICONERROR);
  run([&](QDialog& d) {
    generateOnlyAndFail(d, GetParam().output, GetParam().browseId, target);
    click(d, 2);
  });
  // Checks the folder rather than the file, so a run that created the missing folder would fail
  // here too.
  EXPECT_FALSE(fs::exists(target.parent_path()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, InstallFilesMissingFolderTest, ::testing::ValuesIn(kMissingFolder),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallFilesTest, CancelledBrowseEmptiesTheNameSoGenerateReportsItMissing) {
  // CMOS alone leaves the INI as the only output on, so exactly one missing name is expected.
  open(Release::FanControl, SUB_SYS_MASK_CMOS);
  expectOnGenerate(QStringLiteral("\n") + loadString(IDS_INI_NAME_MISSING), MB_ICONERROR);
  run([&](QDialog& d) {
    browse(d, Dlg::kIniBrowseId, folder() / "out.ini");
    // An empty answer stands for a cancelled file dialog. The name chosen just before must be
    // dropped, not kept, or Generate would write to it.
    prompter.expectSaveFile(QString());
    click(d, Dlg::kIniBrowseId);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(control(d, Dlg::kIniFileId))->text().isEmpty());
    generate(d);
    click(d, 2);
  });
}

TEST_F(InstallFilesTest, BrowseStartsInTheProfilesFolderOfEachOutputAndLeavesItAsItWas) {
  open(Release::ModulesWithLogo, kAll);
  // Three different folders, so a browse button that used another output's setting would be
  // noticed.
  app->settings().iniDefaultDir = QStringLiteral("/ini/folder");
  app->settings().biosDefaultDir = QStringLiteral("/bios/folder");
  app->settings().pellarDefaultDir = QStringLiteral("/package/folder");
  const std::pair<int, QString> cases[] = {{Dlg::kIniBrowseId, QStringLiteral("/ini/folder")},
                                           {Dlg::kBioBrowseId, QStringLiteral("/bios/folder")},
                                           {Dlg::kPackageBrowseId, QStringLiteral("/package/folder")}};
  run([&](QDialog& d) {
    for (const auto& [browseId, initialFolder] : cases) {
      // The chosen path lies in none of the three profile folders. If browsing stored the folder
      // last used, the settings compared after the run would have changed.
      browse(d, browseId, folder() / "chosen" / "out");
      EXPECT_EQ(prompter.asked().back().initialFolder, initialFolder) << browseId;
    }
    click(d, 2);
  });
  EXPECT_EQ(app->settings().iniDefaultDir, QStringLiteral("/ini/folder"));
  EXPECT_EQ(app->settings().pellarDefaultDir, QStringLiteral("/package/folder"));
}

// --- the package ----------------------------------------------------------------

class PackageTest : public InstallFilesTest {
 protected:
  // Generates the package alone into `package` with the package group's boxes as they are after `adjust`.
  void generatePackage(const fs::path& package, const std::function<void(QDialog&)>& adjust = {}) {
    // Queued before the dialog opens, but announced only by generate(), after the save-file
    // answer.
    expectOnGenerate(formatText(loadString(IDS_GENERATED_FILE), {QStringLiteral("CBU")}), MB_ICONINFORMATION);
    run([&](QDialog& d) {
      // setOutput rather than a click, because the INI starts off in a workspace of modules alone
      // and on in one that has CMOS as well.
      setOutput(d, Dlg::kIniId, false);
      setOutput(d, Dlg::kBioId, false);
      // Runs once the other outputs are off, so the box changes it makes concern the package group
      // only.
      if (adjust) adjust(d);
      browse(d, Dlg::kPackageBrowseId, package);
      generate(d);
    });
  }
};

TEST_F(PackageTest, GeneratingTwiceLeavesOneResourceWithTheSecondImage) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
  const fs::path package = folder() / "out.exe";
  generatePackage(package);
  // Taken before the module selection changes, since the server builds it from the workspace as it
  // is now.
  const Bytes first = directImage(SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX, "first.bio");
  selectModule(L"Network Boot");
  // Writes over the package of the first run, which already holds an image resource; the count in
  // expectPackage shows that it was replaced and not added to.
  generatePackage(package);
  const Bytes second = directImage(SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX, "second.bio");
  // If the extra module made no difference, the check below could not tell the second image from
  // the first.
  ASSERT_NE(first, second);
  expectPackage(package, second);
}

TEST_F(PackageTest, AnExistingLargerFileIsReplacedWhole) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_FLEX);
  const fs::path package = folder() / "out.exe";
  // 6u << 20 is 6,291,456 bytes of filler, more than the finished package needs.
  std::ofstream(package, std::ios::binary) << std::string(6u << 20, 'x');
  generatePackage(package);
  const Bytes written = bytesOf(package);
  EXPECT_LT(written.size(), 6u << 20);
  // Writing over the old file without cutting it short would leave the filler at the end, so a run
  // of eight x in the last 16 bytes gives it away.
  EXPECT_EQ(std::string(written.end() - 16, written.end()).find("xxxxxxxx"), std::string::npos);
  expectPackage(package, directImage(SUB_SYS_MASK_FLEX));
}

TEST_F(PackageTest, MaskZeroStillWritesImagePackageAndResource) {
  // Without SMBIOS in the workspace, clearing the setup and modules boxes leaves the package group
  // with no component at all, which is mask 0.
  open(Release::ModulesWithLogo, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX);
  const fs::path package = folder() / "out.exe";
  generatePackage(package, [](QDialog& d) {
    click(d, Dlg::kPackageSetupId);
    click(d, Dlg::kPackageModulesId);
  });
  expectPackage(package, directImage(0));
}

TEST_F(PackageTest, AFailedPackageLeavesAnEarlierFileAsItWas) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_FLEX);
  selectModule(L"Diagnostics Suite");
  const fs::path package = folder() / "out.exe";
  // Seven known bytes, so a package that was truncated or begun before the image failed would show
  // at the end.
  std::ofstream(package, std::ios::binary) << "earlier";
  expectOnGenerate(loadString(IDS_BIO_TOO_LARGE), MB_ICONERROR);
  run([&](QDialog& d) {
    setOutput(d, Dlg::kIniId, false);
    setOutput(d, Dlg::kBioId, false);
    browse(d, Dlg::kPackageBrowseId, package);
    generate(d);
    click(d, 2);
  });
  EXPECT_EQ(bytesOf(package), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
}

// A disk that fills while the image goes into the package is the package's
// write failure, as for its template; the earlier package stays.
TEST_F(PackageTest, AFullDiskWhileAddingTheImageGives4And216AndKeepsTheEarlierFile) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_FLEX);
  // The package gets a folder to itself, since the template and the reference image are written
  // beside it and would upset the count of files at the end.
  const fs::path packages = folder() / "packages";
  fs::create_directories(packages);
  const fs::path package = packages / "out.exe";
  std::ofstream(package, std::ios::binary) << "earlier";
  writeTemplate(folder() / "template.exe");
  const std::uintmax_t templateSize = fs::file_size(folder() / "template.exe");
  const std::uintmax_t imageSize = directImage(SUB_SYS_MASK_FLEX).size();
  // The margin in the limit must be smaller than either part, or both might fit together. With a
  // template of 100,000 bytes and an image of 60,000, the limit is 104,096: each fits alone, but
  // the package needs at least 160,000.
  ASSERT_GT(std::min(templateSize, imageSize), 4096u);
  // Room for the image and for the template alone, not for the template holding the image.
  const fixture::ScopedFileSizeLimit limit(std::max(templateSize, imageSize) + 4096);
  // A cap on file size plays the full disk, so the system's reason reads "File too large" although
  // the line above it speaks of space.
  expectOnGenerate(loadString(IDS_ERROR_GENERATING_BIO) + QStringLiteral("\n") +
                       loadString(IDS_DESTINATION_NO_SPACE) + QStringLiteral("\n") + qstr(package) +
                       QStringLiteral(": File too large"),
                   MB_ICONERROR);
  run([&](QDialog& d) {
    setOutput(d, Dlg::kIniId, false);
    setOutput(d, Dlg::kBioId, false);
    browse(d, Dlg::kPackageBrowseId, package);
    generate(d);
    EXPECT_TRUE(d.isVisible());
    click(d, 2);
  });
  settle();
  EXPECT_TRUE(app->mainWindow()->isVisible()) << "the program goes on";
  EXPECT_EQ(bytesOf(package), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  // A single entry is the earlier package itself; one more would be a temporary file left by the
  // failed run.
  EXPECT_EQ(std::distance(fs::directory_iterator(packages), {}), 1) << "no temporary file is left";
}

// What the package's write answers: a write that fails, noted for the box
// with the file and its reason, or an image it cannot read.
TEST_F(InstallFilesTest, WritingThePackageTellsAFailedWriteFromARefusal) {
  const fs::path image = folder() / "image.bio";
  // Filler is enough here: the last write below succeeds with it, so writeUpdatePackage does not
  // check that the content is a flash image.
  std::ofstream(image, std::ios::binary) << std::string(10000, 'i');
  const fs::path package = folder() / "package.exe";
  std::ofstream(package, std::ios::binary) << "earlier";
  const Bytes before = bytesOf(package);
  // Discards a failure noted earlier, so the one taken after the write can only come from that
  // write.
  takeFileFailure();
  {
    // The template fits with 1,000 bytes to spare, but the 10,000-byte image does not, so the
    // write fails while the image is being added. The block ends the limit before the later
    // writes, which need the full size.
    const fixture::ScopedFileSizeLimit limit(pellarTemplateBytes().size() + 1000);
    EXPECT_EQ(writeUpdatePackage(qstr(image), qstr(package)), PackageWritten::WriteFailed);
  }
  const std::optional<FileFailure> noted = takeFileFailure();
  ASSERT_TRUE(noted);
  // The failure names the package the user asked for, not a temporary file used on the way.
  EXPECT_EQ(noted->path, package.string());
  EXPECT_EQ(noted->error, EFBIG);
  EXPECT_EQ(bytesOf(package), before);
  // An image that is absent is a refusal and not a write failure, and it too leaves the earlier
  // package alone.
  EXPECT_EQ(writeUpdatePackage(qstr(folder() / "absent.bio"), qstr(package)), PackageWritten::Refused);
  EXPECT_EQ(bytesOf(package), before);
  // The same target takes a good write after both failures, which shows that neither left anything
  // in the way.
  EXPECT_EQ(writeUpdatePackage(qstr(image), qstr(package)), PackageWritten::Yes);
  EXPECT_EQ(fixture::wrestoolExtract(package, "RAW_FILE", "125", 0), bytesOf(image));
}

// The INI writer's failure on a full disk takes the general-error path: 183, and the dialog stays open.
class InstallFilesErrorCloseTest : public ErrorCloseTest<InstallFilesTest> {};

TEST_P(InstallFilesErrorCloseTest, AGeneralErrorShows183ThenAsksToSaveTheChange) {
  openChanged(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  const fs::path target = folder() / "settings.ini";
  run([&](QDialog& d) {
    setOutput(d, Dlg::kIniId, true);
    browse(d, Dlg::kIniBrowseId, target);
    // Announced after the browse, in the order the user meets them: the save-file dialog, the
    // error, then the question about the unsaved change.
    expectMessageThenQuestion(loadString(IDS_ERROR_APP_CLOSE) + QStringLiteral("\n") + qstr(target) +
                                  QStringLiteral(": File too large"),
                              MB_ICONERROR);
    {
      // The limit covers the click alone. Were it still in force afterwards, it could also hit a
      // save of the document made in answer to the question.
      const fixture::ScopedFileSizeLimit fullDisk(512);
      // Clicked directly rather than through generate(), as the expected boxes are already with
      // the prompter.
      click(d, Dlg::kGenerateId);
    }
    EXPECT_TRUE(d.isVisible());
    click(d, 2);
  });
  // The first bytes fit under the limit, so this also asks that a partly written INI file be
  // removed.
  EXPECT_FALSE(fs::exists(target));
  expectAnswerHonoured();
}

// One run for each answer to the save question; expectAnswerHonoured checks the outcome at the end
// of the test.
INSTANTIATE_TEST_SUITE_P(Answers, InstallFilesErrorCloseTest, ::testing::ValuesIn(kSaveAnswers),
                         saveAnswerName);

}  // namespace
}  // namespace gui_test
