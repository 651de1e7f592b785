// output-dialog-shots <folder>: the installation files and report dialogs as
// the real application shows them for the sample release's workspace, with
// and without the modules component, saved as PNG files into <folder>.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppHarness.h"
#include "gui/common/ComHelpers.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/builders/SampleRelease.h"

namespace {

std::filesystem::path outputFolder;

struct Shot {
  const char* name;
  LONG mask;
};

class OutputDialogShots : public gui_test::AppFixture, public ::testing::WithParamInterface<Shot> {
 protected:
  // The sample release's workspace, made and saved through the server.
  QString sampleWorkspace(LONG mask) {
    const std::filesystem::path releases = folder() / "sample";
    fixture::writeSampleRelease(releases);
    const QString map = qstr(releases / (std::string(fixture::kSampleReleaseName) + ".qrn"));
    const QString path = qstr(folder() / "sample.qrw");
    CComPtr<IServer> server;
    EXPECT_TRUE(SUCCEEDED(server.CoCreateInstance(CLSID_Server)));
    CComPtr<IWorkspace> workspace;
    EXPECT_EQ(server->NewWorkspace(mask, qrn::gui::toBstr(map), &workspace), S_OK);
    EXPECT_EQ(server->SaveWorkspace(workspace, qrn::gui::toBstr(path)), S_OK);
    server->CloseWorkspace(workspace);
    return path;
  }
  void shoot(const QString& dialogClass, int command, const std::string& file) {
    dialogs.expectDialog(dialogClass, [file](QDialog& dialog) {
      dialog.adjustSize();
      EXPECT_TRUE(dialog.grab().save(QString::fromStdString((outputFolder / file).string())));
      dialog.reject();
      return dialog.result();
    });
    app->mainWindow()->action(command)->trigger();
  }
};

TEST_P(OutputDialogShots, BothOutputDialogs) {
  ASSERT_TRUE(start(sampleWorkspace(GetParam().mask)));
  const std::string suffix = std::string("-") + GetParam().name + ".png";
  shoot(QStringLiteral("qrn::gui::GenerateInstallFilesDlg"), qrn::gui::ID_GENERATE_INSTALL_FILES,
        "install-files" + suffix);
  shoot(QStringLiteral("qrn::gui::GenerateReportDlg"), qrn::gui::ID_GENERATE_REPORT, "report" + suffix);
}

constexpr LONG kWithoutModules = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL;

INSTANTIATE_TEST_SUITE_P(Workspaces, OutputDialogShots,
                         ::testing::Values(Shot{"modules", kWithoutModules | SUB_SYS_MASK_FLEX},
                                           Shot{"no-modules", kWithoutModules}),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

}  // namespace

// As the test main: a temporary registry and home folder, never the user's.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: output-dialog-shots <folder>\n");
    return 2;
  }
  outputFolder = fs::absolute(argv[1]);
  fs::create_directories(outputFolder);
  std::string pattern = (fs::temp_directory_path() / "qrn-shots-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 2;
  const fs::path root(pattern);
  fs::create_directories(root / "home");
  setenv("QRN_REGISTRY_FILE", (root / "registry.qreg").c_str(), 1);
  setenv("QRN_SYSTEM_REGISTRY_FILE", (root / "system-registry.qreg").c_str(), 1);
  setenv("HOME", (root / "home").c_str(), 1);
  int gtestArgc = 1;
  ::testing::InitGoogleTest(&gtestArgc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return result;
}
