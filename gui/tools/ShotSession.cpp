#include "ShotSession.h"

#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/QrnRightView.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"
#include "testing/builders/SampleRelease.h"

namespace shots {
namespace {

using RegistrationFunction = HRESULT (*)();

bool registerLibrary(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "shots: cannot load %s: %s\n", path, dlerror());
    return false;
  }
  auto function = reinterpret_cast<RegistrationFunction>(dlsym(library, "DllRegisterServer"));
  return function && function() == S_OK;  // kept loaded: its objects live until the end
}

bool makeWorkspace(const QString& map, const QString& file) {
  CComPtr<IServer> server;
  if (FAILED(server.CoCreateInstance(CLSID_Server))) return false;
  LONG cmos = 0, smbios = 0, envctl = 0, flex = 0;
  server->get_SUB_SYS_MASK_CMOS(&cmos);
  server->get_SUB_SYS_MASK_SMBIOS(&smbios);
  server->get_SUB_SYS_MASK_ENVCTL(&envctl);
  server->get_SUB_SYS_MASK_FLEX(&flex);
  CComPtr<IWorkspace> workspace;
  HRESULT hr = server->NewWorkspace(cmos | smbios | envctl | flex, qrn::gui::toBstr(map), &workspace);
  if (SUCCEEDED(hr) && workspace) hr = server->SaveWorkspace(workspace, qrn::gui::toBstr(file));
  if (workspace) server->CloseWorkspace(workspace);
  return SUCCEEDED(hr);
}

}  // namespace

class ShotSession::Prompter : public qrn::gui::Prompter {
 public:
  int messageBox(QWidget*, const QString& text, unsigned style, const QString&) override {
    std::fprintf(stderr, "shots: box \"%s\"\n", qPrintable(text));
    const unsigned buttons = style & qrn::gui::MB_TYPEMASK;
    return buttons == qrn::gui::MB_YESNO || buttons == qrn::gui::MB_YESNOCANCEL ? qrn::gui::IDYES
                                                                                : qrn::gui::IDOK;
  }
  QString openFile(const qrn::gui::FileDialogRequest&) override { return {}; }
  QString saveFile(const qrn::gui::FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

class ShotSession::Dialogs : public qrn::gui::DialogRunner {
 public:
  explicit Dialogs(ShotSession& session) : session_(session) {}
  int run(QDialog& dialog) override {
    if (expected_.empty()) return QDialog::Rejected;
    auto [name, script] = std::move(expected_.front());
    expected_.pop_front();
    dialog.show();
    ShotSession::settle(200);
    session_.saveWidget(dialog, name);
    if (script)
      script(dialog);
    else
      dialog.accept();
    dialog.hide();
    return dialog.result();
  }
  std::deque<std::pair<QString, std::function<void(QDialog&)>>> expected_;

 private:
  ShotSession& session_;
};

class ShotSession::Help : public qrn::gui::HelpLauncher {
 public:
  void showTopic(int) override {}
};

ShotSession::ShotSession() = default;
ShotSession::~ShotSession() { finish(); }

bool ShotSession::start(const QString& outputFolder) {
  output_ = outputFolder;
  QDir().mkpath(output_);
  static QTemporaryDir temporary;
  if (!temporary.isValid()) return false;
  folder_ = temporary.path();
  const std::string registry = (std::filesystem::path(folder_.toStdString()) / "registry.qreg").string();
  setenv("QRN_REGISTRY_FILE", registry.c_str(), 1);
  setenv("QRN_NO_SPLASH", "1", 1);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_ + QStringLiteral("/settings"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_ + QStringLiteral("/settings"));
  if (!registerLibrary(QRN_ENGINE_LIBRARY) || !registerLibrary(QRN_SERVER_LIBRARY)) {
    std::fprintf(stderr, "shots: cannot register the server and engine\n");
    return false;
  }
  try {
    fixture::writeSampleRelease(folder_.toStdString());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "shots: %s\n", error.what());
    return false;
  }
  const QString map = folder_ + QStringLiteral("/") + QString::fromLatin1(fixture::kSampleReleaseName) +
                      QStringLiteral(".qrn");
  const QString workspace = folder_ + QStringLiteral("/sample.qrw");
  if (!makeWorkspace(map, workspace)) {
    std::fprintf(stderr, "shots: the server did not make the sample workspace\n");
    return false;
  }
  prompter_ = std::make_unique<Prompter>();
  dialogs_ = std::make_unique<Dialogs>(*this);
  help_ = std::make_unique<Help>();
  app_ = std::make_unique<qrn::gui::QrnApp>(qrn::gui::AppServices{*prompter_, *dialogs_, *help_},
                                            QCoreApplication::applicationDirPath());
  if (!app_->initInstance(workspace) || !app_->document()) {
    std::fprintf(stderr, "shots: the application did not open the sample workspace\n");
    return false;
  }
  app_->settings().warnAdvancedCmos = 0;
  app_->mainWindow()->resize(900, 560);
  app_->mainWindow()->show();
  app_->mainWindow()->activateWindow();
  settle(300);
  return true;
}

void ShotSession::finish() {
  if (!app_) return;
  if (app_->document()) app_->document()->setModified(false);
  app_->exitInstance();
  settle();
  app_.reset();
}

qrn::gui::QrnRightView& ShotSession::rightView() {
  return *qobject_cast<qrn::gui::QrnRightView*>(app_->document()->frame()->rightView());
}

qrn::gui::WorkspaceTreeView& ShotSession::tree() {
  return *qobject_cast<qrn::gui::WorkspaceTreeView*>(app_->document()->frame()->treeView());
}

IWorkspace* ShotSession::workspace() { return app_->document()->workspace().p; }

bool ShotSession::select(int wrapperType, const std::function<bool(QTreeWidgetItem*)>& accept) {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    qrn::gui::BaseWrapper* wrapper = qrn::gui::WorkspaceTreeView::wrapperOf(item);
    if (wrapper && wrapper->type == wrapperType && (!accept || accept(item))) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (QTreeWidgetItem* found = find(item->child(i))) return found;
    return nullptr;
  };
  for (int i = 0; i < tree().topLevelItemCount(); ++i) {
    if (QTreeWidgetItem* found = find(tree().topLevelItem(i))) {
      for (QTreeWidgetItem* parent = found->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
      tree().setCurrentItem(found);
      settle();
      return true;
    }
  }
  return false;
}

void ShotSession::settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ShotSession::saveWindow(const QString& name) { saveWidget(*app_->mainWindow(), name); }

void ShotSession::saveWidget(QWidget& widget, const QString& name) {
  settle();
  const QString path = output_ + QStringLiteral("/") + name + QStringLiteral(".png");
  if (widget.grab().save(path))
    std::printf("wrote %s\n", qPrintable(path));
  else
    std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(path));
}

void ShotSession::saveScreen(const QString& name) {
  settle();
  QRect area = app_->mainWindow()->frameGeometry();
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && (widget->windowFlags() & (Qt::Popup | Qt::ToolTip)))
      area = area.united(widget->frameGeometry());
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const QString path = output_ + QStringLiteral("/") + name + QStringLiteral(".png");
  if (picture.save(path))
    std::printf("wrote %s\n", qPrintable(path));
  else
    std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(path));
}

void ShotSession::onNextDialog(const QString& name, std::function<void(QDialog&)> script) {
  dialogs_->expected_.emplace_back(name, std::move(script));
}

}  // namespace shots
