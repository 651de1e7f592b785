// qrn-dialog-shots: opens the sample workspace in the application and saves
// the Tools dialogs as PNGs: Options, Add/Remove Components and the release
// update, the last also with a file chosen. The server and engine are
// registered in a registry file of a temporary folder, which also holds the
// profile and the workspace, so the user's own are never touched.
//   qrn-dialog-shots <output folder>

#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/dialogs/UpdateBiosFileDlg.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "server/typelib/QrnSEServer.h"

namespace {

using namespace qrn::gui;

// Answers every file dialog with one file and every box with OK.
class ShotPrompter : public Prompter {
 public:
  QString chosenFile;
  int messageBox(QWidget*, const QString& text, unsigned, const QString&) override {
    std::fprintf(stderr, "qrn-dialog-shots: box \"%s\"\n", text.toLocal8Bit().constData());
    return IDOK;
  }
  QString openFile(const FileDialogRequest&) override { return chosenFile; }
  QString saveFile(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

// Shows each dialog, lets the shot of its class take its pictures, then cancels it.
class ShotRunner : public DialogRunner {
 public:
  std::map<QString, std::function<void(QDialog&)>> shots;
  int run(QDialog& dialog) override {
    dialog.show();
    QApplication::processEvents();
    const auto shot = shots.find(QString::fromLatin1(dialog.metaObject()->className()));
    if (shot != shots.end()) shot->second(dialog);
    dialog.reject();
    return QDialog::Rejected;
  }
};

class NoHelp : public HelpLauncher {
 public:
  void showTopic(int) override {}
};

bool registerLibrary(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  auto registration = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
  return registration && registration() == S_OK;  // the library stays loaded for the program's life
}

bool writeWorkspace(const QString& release, const QString& workspaceFile) {
  CComPtr<IServer> server;
  if (FAILED(server.CoCreateInstance(CLSID_Server))) return false;
  LONG mask = 0;
  for (auto get : {&IServer::get_SUB_SYS_MASK_CMOS, &IServer::get_SUB_SYS_MASK_SMBIOS,
                   &IServer::get_SUB_SYS_MASK_ENVCTL}) {
    LONG bit = 0;
    (server.p->*get)(&bit);
    mask |= bit;
  }
  VARIANT_BOOL modules = VARIANT_FALSE;
  LONG flex = 0;
  if (SUCCEEDED(server->IsFlexBios(toBstr(release), &modules)) && modules &&
      SUCCEEDED(server->get_SUB_SYS_MASK_FLEX(&flex)))
    mask |= flex;
  CComPtr<IWorkspace> workspace;
  if (FAILED(server->NewWorkspace(mask, toBstr(release), &workspace))) return false;
  const bool saved = SUCCEEDED(server->SaveWorkspace(workspace, toBstr(workspaceFile)));
  server->CloseWorkspace(workspace);
  return saved;
}

bool save(QWidget& widget, const QDir& folder, const char* name) {
  QApplication::processEvents();
  const bool saved = widget.grab().save(folder.filePath(QString::fromLatin1(name)), "PNG");
  if (!saved) std::fprintf(stderr, "qrn-dialog-shots: cannot write %s\n", name);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qrn-dialog-shots <output folder>\n");
    return 2;
  }
  QTemporaryDir scratch;
  if (!scratch.isValid()) return 1;
  const QByteArray registry = scratch.filePath(QStringLiteral("registry.qreg")).toLocal8Bit();
  setenv("QRN_REGISTRY_FILE", registry.constData(), 1);
  setenv("QRN_NO_SPLASH", "1", 1);
  QApplication application(argc, argv);
  QApplication::setOrganizationName(loadString(IDS_REGISTRY_KEY));
  QApplication::setApplicationName(loadString(IDS_APP_NAME));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     scratch.filePath(QStringLiteral("settings")));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     scratch.filePath(QStringLiteral("settings")));
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!registerLibrary(QRN_ENGINE_LIBRARY) || !registerLibrary(QRN_SERVER_LIBRARY)) {
    std::fprintf(stderr, "qrn-dialog-shots: cannot register the server and engine\n");
    return 1;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  const QString release = QString::fromUtf8(QRN_SAMPLE_RELEASE);
  const QString workspaceFile = scratch.filePath(QStringLiteral("sample.qrw"));
  bool ok = writeWorkspace(release, workspaceFile);
  if (!ok) std::fprintf(stderr, "qrn-dialog-shots: cannot make the sample workspace\n");

  ShotPrompter prompter;
  prompter.chosenFile = release;
  ShotRunner runner;
  NoHelp help;
  runner.shots[QStringLiteral("qrn::gui::QrnAppOptionsDlg")] = [&](QDialog& dialog) {
    ok = save(dialog, out, "dialog-options.png") && ok;
  };
  runner.shots[QStringLiteral("qrn::gui::UpdateWorkspaceDlg")] = [&](QDialog& dialog) {
    ok = save(dialog, out, "dialog-components.png") && ok;
  };
  runner.shots[QStringLiteral("qrn::gui::UpdateBiosFileDlg")] = [&](QDialog& dialog) {
    ok = save(dialog, out, "dialog-update-release.png") && ok;
    dialog.findChild<QPushButton*>(QString::number(UpdateBiosFileDlg::kBrowseId))->click();
    ok = save(dialog, out, "dialog-update-release-chosen.png") && ok;
  };
  {
    QrnApp app(AppServices{prompter, runner, help}, QApplication::applicationDirPath());
    if (ok && app.initInstance(workspaceFile)) {
      for (int command : {ID_TOOLS_OPTIONS, ID_TOOLS_COMPONENTS, ID_TOOLS_UPDATE_RELEASE})
        app.mainWindow()->action(command)->trigger();
    } else {
      ok = false;
    }
    app.exitInstance();
  }
  CoUninitialize();
  return ok ? 0 : 1;
}
