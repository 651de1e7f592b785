// What the boxes of a failed output write add under their own text: the file
// as the system names it and the system's reason, for the report, the INI
// file, the flash image and the update package, into a read-only folder, onto
// a read-only mount and onto a full disk.

#include <QDir>
#include <QRegularExpression>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "OutputDialogTest.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/CommandIds.h"
#include "gui/output/GenerateInstallFilesDlg.h"
#include "gui/output/PackageScratch.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/ReadOnlyMount.h"
#include "testing/faults/SyscallFaults.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;
using Dlg = GenerateInstallFilesDlg;

// Selects the dialog and the controls that writeFailing works with. Report has a dialog of its
// own; the other three share the install files dialog.
enum class Output { Report, Ini, Image, Package };
// The first two are set up on the output folder by the test body before the dialog runs. FullDisk
// leaves the folder writable and is put in place by withFault just around the click that writes.
enum class Fault { ReadOnlyFolder, ReadOnlyMount, FullDisk };

// One output under one fault, with the exact text expected in the box and whether the main window
// survives it.
struct FailureCase {
  const char* name;
  Output output;
  Fault fault;
  int message;         // the box's own text ...
  bool withNoSpace;    // ... followed by string 216 on its own line
  bool closesProgram;  // the box is the general error's, and the program closes after it
  bool inScratch;      // the image's own write into the package's scratch folder is the one that fails
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The part of the box text that comes before the file line: the message alone, or the message, a
// line break and the no-space string. The test adds another line break and then the file with its
// reason.
QString partsText(const FailureCase& c) {
  return c.withNoSpace ? loadString(c.message) + QStringLiteral("\n") + loadString(IDS_DESTINATION_NO_SPACE)
                       : loadString(c.message);
}

// The INI file is the output whose message depends on the fault: a read-only target keeps the
// program open, a full disk gives the closing error. The package on a full disk is the one row
// that fails in the scratch folder, so its box names the scratch image and not the chosen target.
const FailureCase kCases[] = {
    {"ReportIntoAReadOnlyFolder", Output::Report, Fault::ReadOnlyFolder, IDS_FAILED_TO_GENERATE, false, true,
     false},
    {"ReportOntoAFullDisk", Output::Report, Fault::FullDisk, IDS_FAILED_TO_GENERATE, false, true, false},
    {"IniIntoAReadOnlyFolder", Output::Ini, Fault::ReadOnlyFolder, IDS_ERROR_GENERATING_INI, true, false,
     false},
    {"IniOntoAFullDisk", Output::Ini, Fault::FullDisk, IDS_ERROR_APP_CLOSE, false, true, false},
    {"ImageIntoAReadOnlyFolder", Output::Image, Fault::ReadOnlyFolder, IDS_ERROR_GENERATING_BIO, true, false,
     false},
    {"ImageOntoAFullDisk", Output::Image, Fault::FullDisk, IDS_ERROR_GENERATING_BIO, true, false, false},
    {"PackageIntoAReadOnlyFolder", Output::Package, Fault::ReadOnlyFolder, IDS_ERROR_GENERATING_BIO, true,
     false, false},
    {"ReportOnAReadOnlyMount", Output::Report, Fault::ReadOnlyMount, IDS_FAILED_TO_GENERATE, false, true,
     false},
    {"IniOnAReadOnlyMount", Output::Ini, Fault::ReadOnlyMount, IDS_ERROR_GENERATING_INI, true, false, false},
    {"ImageOnAReadOnlyMount", Output::Image, Fault::ReadOnlyMount, IDS_ERROR_GENERATING_BIO, true, false,
     false},
    {"PackageOnAReadOnlyMount", Output::Package, Fault::ReadOnlyMount, IDS_ERROR_GENERATING_BIO, true, false,
     false},
    {"PackageOntoAFullDisk", Output::Package, Fault::FullDisk, IDS_ERROR_GENERATING_BIO, true, false, true},
};

class WriteFailureTest : public OutputDialogTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    OutputDialogTest::SetUp();
    // The base fixture goes first because folder() is needed here. TearDown runs in the opposite
    // order, so the temporary folder is given back while the fixture still stands.
    temporaryFolder_.emplace(folder() / "tmp");
  }
  void TearDown() override {
    temporaryFolder_.reset();
    OutputDialogTest::TearDown();
  }

  // Runs the output's dialog (its file dialog announced) with the fault in place.
  void writeFailing(const FailureCase& c) {
    if (c.output == Output::Report) {
      runDialog(QStringLiteral("qrn::gui::GenerateReportDlg"), ID_GENERATE_REPORT_TB,
                [&](QDialog& d) { withFault(c.fault, [&] { click(d, 1); }); });
      return;
    }
    // The unnamed struct is spelled as decltype(ids) in its own initialiser, which lets one
    // conditional expression pick the check box and its browse button together.
    const struct {
      int on, browse;
    } ids = c.output == Output::Ini     ? decltype(ids){Dlg::kIniId, Dlg::kIniBrowseId}
            : c.output == Output::Image ? decltype(ids){Dlg::kBioId, Dlg::kBioBrowseId}
                                        : decltype(ids){Dlg::kPackageId, Dlg::kPackageBrowseId};
    runDialog(QStringLiteral("qrn::gui::GenerateInstallFilesDlg"), ID_GENERATE_INSTALL_FILES,
              [&](QDialog& d) {
                // Leaves just the wanted box checked, whatever the dialog starts with: for Ini, an
                // unchecked INI box is clicked on, and a checked image or package box is clicked
                // off.
                for (int id : {Dlg::kIniId, Dlg::kBioId, Dlg::kPackageId})
                  if (box(d, id)->isChecked() != (id == ids.on)) click(d, id);
                // The target is chosen before the fault begins, so that only the Generate click
                // runs under it.
                click(d, ids.browse);
                withFault(c.fault, [&] { click(d, Dlg::kGenerateId); });
                EXPECT_TRUE(d.isVisible()) << "a failed output keeps the dialog open";
                click(d, 2);
              });
  }

  static void withFault(Fault fault, const std::function<void()>& work) {
    if (fault == Fault::FullDisk) {
      // The failure lasts as long as this object: fsync reports ENOSPC during the work and behaves
      // normally again once the block is left. No disk has to be filled.
      const fixture::ScopedCallFailure fullDisk(fixture::FaultyCall::Fsync, ENOSPC);
      work();
    } else {
      work();
    }
  }

 private:
  std::optional<ScopedTemporaryFolder> temporaryFolder_;
};

TEST_P(WriteFailureTest, TheBoxNamesTheFileAndTheSystemsReasonOnALineOfItsOwn) {
  const FailureCase& c = GetParam();
  open(Release::ModulesWithLogo, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
  const fs::path outputs = folder() / "outputs";
  fs::create_directories(outputs);
  const fs::path target = outputs / "out.file";
  if (c.fault == Fault::ReadOnlyFolder)
    fs::permissions(outputs, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  // Held in an optional so that the mount exists only for its own fault and can be undone before
  // the end of the test.
  std::optional<fixture::ScopedReadOnlyMount> readOnly;
  if (c.fault == Fault::ReadOnlyMount) readOnly.emplace(outputs);

  prompter.expectSaveFile(qstr(target));
  const unsigned style = MB_ICONERROR;
  if (c.inScratch) {
    // The scratch folder ends in characters not known beforehand, so this box is matched by a
    // pattern. The fixed parts are escaped, and \w+ stands for the unknown ending between the
    // prefix and "/BIO".
    const QString scratch = QRegularExpression::escape(QDir::tempPath() + QLatin1Char('/') +
                                                       QLatin1String(PackageScratch::kPrefix));
    prompter.expectBoxMatching(
        QRegularExpression(QRegularExpression::escape(partsText(c) + QStringLiteral("\n")) + scratch +
                           QStringLiteral("\\w+/BIO: No space left on device")),
        style);
  } else if (c.fault == Fault::ReadOnlyFolder) {
    prompter.expectBox(
        partsText(c) + QStringLiteral("\n") + qstr(target) + QStringLiteral(": Permission denied"), style);
  } else if (c.fault == Fault::ReadOnlyMount) {
    prompter.expectBox(
        partsText(c) + QStringLiteral("\n") + qstr(target) + QStringLiteral(": Read-only file system"),
        style);
  } else {
    prompter.expectBox(
        partsText(c) + QStringLiteral("\n") + qstr(target) + QStringLiteral(": No space left on device"),
        style);
  }
  // A new workspace is one to save: the close asks as the user's close does.
  if (c.closesProgram)
    prompter.expectBox(QStringLiteral("Save changes to Untitled1?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                       IDNO);
  // All boxes are announced by now. The call returns with the dialog closed, and settle lets a
  // pending close of the program finish before the window is checked.
  writeFailing(c);
  settle();
  EXPECT_EQ(app->mainWindow()->isVisible(), !c.closesProgram);
  // The mount has to go first: a permission change on a read-only file system fails, and this
  // overload of fs::permissions would throw. The owner's rights are then restored so that the
  // folder can be cleaned up.
  readOnly.reset();
  fs::permissions(outputs, fs::perms::owner_all);
  // The full-disk cases say nothing about the target, since fsync works on a file that is already
  // open and may have a name by then.
  if (c.fault != Fault::FullDisk) {
    EXPECT_FALSE(fs::exists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
