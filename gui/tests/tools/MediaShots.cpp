// Saves the Generate Media sheet's two tabs and its progress dialog as PNGs:
// the real application opens the sample workspace (made through the
// registered server in a temporary registry) and runs Generate Media.
//   media-shots <output folder>

#include <dlfcn.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QSettings>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/app/AppServices.h"
#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ProductKey.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyPropertySheet.h"
#include "gui/output/media/ProgressDialog.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/Registry.h"
#include "server/typelib/QrnSEServer.h"
#include "testing/builders/SampleRelease.h"

namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;

// Nothing may wait for a user: every box answers Cancel (or No), every file dialog is cancelled.
class SilentPrompter : public Prompter {
 public:
  int messageBox(QWidget*, const QString& text, unsigned style, const QString&) override {
    std::fprintf(stderr, "media-shots: box \"%s\"\n", text.toStdString().c_str());
    return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
  }
  QString openFile(const FileDialogRequest&) override { return {}; }
  QString saveFile(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

bool save(QWidget& widget, const fs::path& file) {
  widget.adjustSize();
  widget.show();
  widget.raise();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const bool saved = widget.grab().save(QString::fromStdString(file.string()), "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.c_str());
  return saved;
}

// Shows the sheet's tabs and a progress dialog over its files page, then cancels.
class ShotRunner : public DialogRunner {
 public:
  explicit ShotRunner(fs::path out) : out_(std::move(out)) {}
  int run(QDialog& dialog) override {
    auto* sheet = qobject_cast<GenerateFloppyPropertySheet*>(&dialog);
    if (!sheet) return QDialog::Rejected;
    ok_ = save(*sheet, out_ / "media-files.png");
    sheet->tabs().setCurrentIndex(1);
    ok_ = save(*sheet, out_ / "media-options.png") && ok_;
    sheet->tabs().setCurrentIndex(0);
    ProgressDialog progress(&sheet->filesPage());
    for (int i = 0; i < 3; ++i) progress.stepIt();
    ok_ = save(progress, out_ / "media-progress.png") && ok_;
    ran_ = true;
    return QDialog::Rejected;
  }
  bool succeeded() const { return ran_ && ok_; }

 private:
  fs::path out_;
  bool ran_ = false;
  bool ok_ = false;
};

class NoHelp : public HelpLauncher {
 public:
  void showTopic(int) override {}
};

bool registerLibrary(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "media-shots: %s\n", dlerror());
    return false;
  }
  auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
  // The library stays loaded: the server's statics outlive its objects.
  return registerServer && registerServer() == S_OK;
}

void setDosLocation(const fs::path& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const std::u16string value = folder.u16string();
  RegSetValueExW(key, u"DOS Location", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

bool makeWorkspace(const fs::path& map, const fs::path& file) {
  CComPtr<IServer> server;
  if (FAILED(server.CoCreateInstance(CLSID_Server))) return false;
  LONG cmos = 0, smbios = 0, envctl = 0, flex = 0;
  server->get_SUB_SYS_MASK_CMOS(&cmos);
  server->get_SUB_SYS_MASK_SMBIOS(&smbios);
  server->get_SUB_SYS_MASK_ENVCTL(&envctl);
  server->get_SUB_SYS_MASK_FLEX(&flex);
  CComPtr<IWorkspace> workspace;
  HRESULT hr = server->NewWorkspace(cmos | smbios | envctl | flex, toBstr(QString::fromStdString(map.string())),
                                    &workspace);
  if (SUCCEEDED(hr)) hr = server->SaveWorkspace(workspace, toBstr(QString::fromStdString(file.string())));
  if (workspace) server->CloseWorkspace(workspace);
  return SUCCEEDED(hr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: media-shots <output folder>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out);
  std::string pattern = (fs::temp_directory_path() / "qrn-media-shots-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path work = pattern;
  fs::create_directories(work / "settings");
  fs::create_directories(work / "runtime");
  fs::permissions(work / "runtime", fs::perms::owner_all);
  fs::create_directories(work / "dos");
  { std::FILE* tool = std::fopen((work / "dos" / "QUARNEX.EXE").c_str(), "wb"); if (tool) std::fclose(tool); }
  setenv("QRN_REGISTRY_FILE", (work / "registry.qreg").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
  setenv("QRN_NO_SPLASH", "1", 1);
  // The destination starts in the home folder when no volume is mounted: a temporary one here.
  setenv("HOME", work.c_str(), 1);

  int status = 1;
  {
    QApplication application(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString((work / "settings").string()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString((work / "settings").string()));
    CoInitialize(nullptr);
    if (registerLibrary(QRN_ENGINE_LIBRARY) && registerLibrary(QRN_SERVER_LIBRARY)) {
      setDosLocation(work / "dos");
      fixture::writeSampleRelease(work / "release");
      const fs::path workspace = work / "sample.qrw";
      if (makeWorkspace(work / "release" / (std::string(fixture::kSampleReleaseName) + ".qrn"), workspace)) {
        SilentPrompter prompter;
        ShotRunner shots(out);
        NoHelp help;
        {
          QrnApp app(AppServices{prompter, shots, help}, QString());
          if (app.initInstance(QString::fromStdString(workspace.string()))) {
            app.mainWindow()->action(ID_GENERATE_MEDIA)->trigger();
            status = shots.succeeded() ? 0 : 1;
          }
          app.exitInstance();
        }
      } else {
        std::fprintf(stderr, "media-shots: the sample workspace could not be made\n");
      }
    }
    CoUninitialize();
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return status;
}
