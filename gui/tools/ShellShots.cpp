// Starts the real application on the bundled sample release and saves its
// shell as PNGs:
//   shell-shots <folder>
// writes shell-main-empty.png, shell-about.png, shell-create.png,
// shell-create-sample.png and shell-main-workspace.png into the folder.
// Server and engine are registered in a registry file of its own, and the
// profile and runtime folder are temporary too: the user's stay untouched.

#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "gui/app/AboutDialog.h"
#include "gui/app/QrnApp.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ProductKey.h"
#include "gui/common/Prompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "platform/ComRuntime.h"
#include "platform/Registry.h"

namespace {

using namespace qrn::gui;

// The directory macro is a string literal, joined to the file name at compile time. The same file
// answers the open dialog and feeds the sample workspace tool.
const QString kSampleRelease = QStringLiteral(QRN_SAMPLE_DIR "/QS-B450M-0412.qrn");

// Counted rather than fatal, so one bad picture doesn't stop the others; main() turns any count
// above 0 into exit code 1.
int failures = 0;

void fail(const QString& what) {
  std::fprintf(stderr, "shell-shots: %s\n", qPrintable(what));
  ++failures;
}

// Handling events can post new ones, such as a repaint after a layout, so a single pass may not be
// enough.
void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void save(const QDir& folder, const char* name, QWidget& widget) {
  settle();
  const QString path = folder.filePath(QString::fromLatin1(name));
  if (widget.grab().save(path, "PNG"))
    std::printf("wrote %s\n", qPrintable(path));
  else
    fail(QStringLiteral("cannot write ") + path);
}

// The file dialogs choose the sample release; no box is expected.
class ShotPrompter : public Prompter {
 public:
  // An unexpected box is counted as a failure but answered at once, so the run can't hang waiting
  // for a user.
  int messageBox(QWidget*, const QString& text, unsigned, const QString&) override {
    fail(QStringLiteral("unexpected box: ") + text);
    return IDCANCEL;
  }
  QString openFile(const FileDialogRequest&) override { return kSampleRelease; }
  QString saveFile(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

// Shows each dialog, saves it (the create dialog before and after Browse) and cancels it.
class ShotDialogs : public DialogRunner {
 public:
  explicit ShotDialogs(QDir folder) : folder_(std::move(folder)) {}

  // Stands in for a modal run without an event loop: the dialog is only shown, pictured and
  // rejected, and the caller gets the result of a cancelled dialog. This keeps the whole tool a
  // straight sequence.
  int run(QDialog& dialog) override {
    dialog.show();
    if (qobject_cast<AboutDialog*>(&dialog)) {
      save(folder_, "shell-about.png", dialog);
    } else if (qobject_cast<NewWorkspaceDialog*>(&dialog)) {
      save(folder_, "shell-create.png", dialog);
      // The button's object name is its control id in decimal. Its click() returns after the
      // handlers have run, so the second picture can show the chosen release.
      auto* browse = dialog.findChild<QPushButton*>(QString::number(NewWorkspaceDialog::kBrowseId));
      if (browse)
        browse->click();
      else
        fail(QStringLiteral("the create dialog has no Browse button"));
      save(folder_, "shell-create-sample.png", dialog);
    } else {
      // The dialog is still rejected below, so the caller goes on as after a cancel.
      fail(QStringLiteral("unexpected dialog ") + QString::fromLatin1(dialog.metaObject()->className()));
    }
    dialog.reject();
    return QDialog::Rejected;
  }

 private:
  QDir folder_;
};

// Waits for the program to end. QProcess::execute() gives a negative number when it can't start or
// crashes, so those count as failures just like a non-zero exit code.
bool runTool(const QString& program, const QStringList& arguments) {
  if (QProcess::execute(program, arguments) == 0) return true;
  fail(program + QStringLiteral(" failed"));
  return false;
}

void setPackageVersion(const QString& version) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const std::u16string value = version.toStdU16String();
  // The size is in bytes and includes the terminating null: "1.1.0.0042" has 10 characters, so (10
  // + 1) * 2 = 22.
  RegSetValueExW(key, u"PackageVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

int shoot(const QDir& out, const QString& scratch) {
  const QString workspace = scratch + QStringLiteral("/Sample.qrw");
  // Both libraries are registered before the workspace is made and the application started. The
  // chain stops at the first failure, as the later steps build on the earlier ones. The child
  // processes inherit the registry file that main() put into the environment.
  if (!runTool(QStringLiteral(QRN_REGSVR), {QStringLiteral(QRN_SERVER_LIBRARY)}) ||
      !runTool(QStringLiteral(QRN_REGSVR), {QStringLiteral(QRN_ENGINE_LIBRARY)}) ||
      !runTool(QStringLiteral(QRN_SAMPLE_WORKSPACE_TOOL), {kSampleRelease, workspace}))
    return 1;
  setPackageVersion(QStringLiteral("1.1.0.0042"));

  ShotPrompter prompter;
  ShotDialogs dialogs(out);
  QtHelpLauncher help(QApplication::applicationDirPath(), prompter);
  // Declared after the services it is given, so it is destroyed before them and its references
  // never dangle.
  QrnApp app(AppServices{prompter, dialogs, help}, QApplication::applicationDirPath());
  if (!app.initInstance({})) {
    fail(QStringLiteral("the application did not start"));
    return 1;
  }
  MainWindow& window = *app.mainWindow();
  window.resize(1024, 720);
  // Has to come before the workspace is opened, as it shows the bare shell.
  save(out, "shell-main-empty.png", window);
  // ShotDialogs pictures and rejects the dialog within the call, so each trigger() is finished
  // before the next step.
  window.action(ID_APP_ABOUT)->trigger();
  window.action(ID_FILE_NEW)->trigger();
  if (app.openDocumentFile(workspace))
    save(out, "shell-main-workspace.png", window);
  else
    fail(QStringLiteral("the sample workspace did not open"));
  app.exitInstance();
  // Also reached after a failed picture; main() looks at the failure count separately.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell-shots <folder>\n");
    return 2;
  }
  // Lives until main() returns and then deletes its folder, so the registry, settings and
  // workspace outlast everything that uses them.
  QTemporaryDir scratch;
  if (!scratch.isValid()) return 3;
  const QString runtime = scratch.filePath(QStringLiteral("runtime"));
  // A runtime folder must be accessible to its owner alone, hence the mode 0700 set below.
  QDir().mkpath(runtime);
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  // The environment is set before QApplication exists and before a tool is started, so that both
  // see the temporary places.
  setenv("QRN_REGISTRY_FILE", QFile::encodeName(scratch.filePath(QStringLiteral("registry"))).constData(), 1);
  setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
  setenv("QRN_NO_SPLASH", "1", 1);

  QApplication application(argc, argv);
  // QSettings builds its file names from these two names, so they are set before the application
  // is made.
  QApplication::setOrganizationName(loadString(IDS_REGISTRY_KEY));
  QApplication::setApplicationName(loadString(IDS_APP_NAME));
  // setPath() has no effect on QSettings objects that already exist, so this too must come before
  // the application is made. Both formats are moved, so whichever is used stays in the temporary
  // folder.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, scratch.filePath(QStringLiteral("settings")));
  QDir out(QString::fromLocal8Bit(argv[1]));
  // Makes the output folder itself, parents included, and also succeeds when it is already there.
  if (!out.mkpath(QStringLiteral("."))) return 3;
  if (FAILED(CoInitialize(nullptr))) return 3;
  // The application lives and dies inside shoot(), so its COM objects are released before
  // CoUninitialize().
  const int result = shoot(out, scratch.path());
  CoUninitialize();
  // 1 stands for a failed run or picture, while 2 is wrong usage and 3 a failed preparation.
  return result != 0 || failures != 0 ? 1 : 0;
}
