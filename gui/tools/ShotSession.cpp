#include "ShotSession.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "gui/common/ComHelpers.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/QrnRightView.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "platform/ComPtr.h"
#include "platform/Registry.h"
#include "productkey/ProductKey.h"
#include "server/typelib/QrnSEServer.h"
#include "testing/builders/SampleRelease.h"

namespace shots {
namespace {

using RegistrationFunction = HRESULT (*)();

// RTLD_NOW resolves the library's symbols at load time, so an unresolved function shows up here
// and not in the middle of a shot. Only S_OK counts as registered; another success code such as
// S_FALSE gives false.
bool registerLibrary(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "shots: cannot load %s: %s\n", path, dlerror());
    return false;
  }
  auto function = reinterpret_cast<RegistrationFunction>(dlsym(library, "DllRegisterServer"));
  return function && function() == S_OK;  // kept loaded: its objects live until the end
}

// One temporary folder for the program's life, its registry, profile, runtime and home
// folders inside: the libraries stay registered in it from one session to the next.
QString scratchFolder() {
  // Made on the first call and removed when the program's statics are destroyed. Each later call
  // gives the same path; an empty string means the folder could not be made.
  static QTemporaryDir temporary;
  return temporary.isValid() ? temporary.path() : QString();
}

}  // namespace

class ShotSession::Prompter : public qrn::gui::Prompter {
 public:
  explicit Prompter(ShotSession& session) : session_(session) {}
  int messageBox(QWidget*, const QString& text, unsigned style, const QString&) override {
    std::fprintf(stderr, "shots: box \"%s\"\n", qPrintable(text));
    // The style also carries bits besides the button set, so it is masked before comparing. Under
    // Decline, a Yes/No/Cancel box gets IDNO, while a box without a Yes button gets IDCANCEL.
    const unsigned buttons = style & qrn::gui::MB_TYPEMASK;
    const bool yesNo = buttons == qrn::gui::MB_YESNO || buttons == qrn::gui::MB_YESNOCANCEL;
    switch (session_.options_.boxes) {
      case BoxAnswer::Accept:
        return yesNo ? qrn::gui::IDYES : qrn::gui::IDOK;
      case BoxAnswer::Decline:
        return yesNo ? qrn::gui::IDNO : qrn::gui::IDCANCEL;
      case BoxAnswer::Fail:
        break;
    }
    session_.fail(QStringLiteral("unexpected box: ") + text);
    return qrn::gui::IDCANCEL;
  }
  QString openFile(const qrn::gui::FileDialogRequest&) override {
    // An empty path stands for a cancelled dialog. Files are used up from the front, one for each
    // dialog.
    if (files_.isEmpty()) return {};
    return files_.takeFirst();
  }
  QString saveFile(const qrn::gui::FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }

  QStringList files_;

 private:
  ShotSession& session_;
};

class ShotSession::Dialogs : public qrn::gui::DialogRunner {
 public:
  explicit Dialogs(ShotSession& session) : session_(session) {}
  // Stands in for a modal run without an event loop of its own: the dialog is shown, the script
  // drives it in this same call, and the result is read once it is hidden. A script therefore has
  // to accept or finish the dialog itself; the automatic accept happens only when there is no
  // script.
  int run(QDialog& dialog) override {
    if (expected_.empty()) {
      session_.fail(QStringLiteral("unexpected dialog ") +
                    QString::fromLatin1(dialog.metaObject()->className()));
      return QDialog::Rejected;
    }
    // Taken before the script runs: a dialog it opens takes the next entry.
    auto [name, script] = std::move(expected_.front());
    // The entry was moved into locals, so popping it leaves the name and script valid even if a
    // nested run changes the queue.
    expected_.pop_front();
    dialog.show();
    ShotSession::settle(200);
    if (!name.isEmpty()) session_.saveWidget(dialog, name);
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

// The helpers receive a session that is still being constructed; they only store the reference
// here and use it later.
ShotSession::ShotSession(SessionOptions options)
    : options_(options),
      prompter_(std::make_unique<Prompter>(*this)),
      dialogs_(std::make_unique<Dialogs>(*this)),
      help_(std::make_unique<Help>()) {}

// The application goes in finish, before the members holding the services it was given are
// destroyed.
ShotSession::~ShotSession() { finish(); }

bool ShotSession::start(const QString& outputFolder) {
  output_ = outputFolder;
  QDir().mkpath(output_);
  // Has to come before the registration, which must write to the session's registry files and not
  // the user's. Repeating an earlier call does no harm, since the folder is the same and the
  // variables are simply set again.
  if (!prepareProcess()) return false;
  folder_ = scratchFolder();
  if (!registerLibrary(QRN_ENGINE_LIBRARY) || !registerLibrary(QRN_SERVER_LIBRARY)) {
    std::fprintf(stderr, "shots: cannot register the server and engine\n");
    return false;
  }
  if (!makeSampleWorkspace()) return false;
  app_ = std::make_unique<qrn::gui::QrnApp>(qrn::gui::AppServices{*prompter_, *dialogs_, *help_},
                                            QCoreApplication::applicationDirPath());
  // An empty path starts the application without a document. When a workspace was asked for, a
  // successful initInstance is not enough: the document must exist too.
  if (!app_->initInstance(options_.openWorkspace ? sampleWorkspace() : QString()) ||
      (options_.openWorkspace && !app_->document())) {
    std::fprintf(stderr, "shots: the application did not start on the sample workspace\n");
    return false;
  }
  app_->settings().warnAdvancedCmos = 0;
  // A fixed size set before the first show keeps the main window's pictures the same size from run
  // to run.
  app_->mainWindow()->resize(900, 560);
  app_->mainWindow()->show();
  app_->mainWindow()->activateWindow();
  settle(300);
  return true;
}

bool ShotSession::prepareProcess() {
  const QString folder = scratchFolder();
  if (folder.isEmpty()) return false;
  const QDir scratch(folder);
  // The runtime folder is then narrowed to mode 0700, because the XDG rules require that only its
  // owner can access it. The two registry files are only named below, not created.
  for (const char* sub : {"settings", "runtime", "home", "cache"}) scratch.mkpath(QString::fromLatin1(sub));
  ::chmod(QFile::encodeName(scratch.filePath(QStringLiteral("runtime"))).constData(), 0700);
  const auto exportPath = [&](const char* variable, const char* name) {
    // The last argument makes setenv replace a value inherited from the user's environment.
    setenv(variable, QFile::encodeName(scratch.filePath(QString::fromLatin1(name))).constData(), 1);
  };
  exportPath("QRN_REGISTRY_FILE", "registry.qreg");
  exportPath("QRN_SYSTEM_REGISTRY_FILE", "system-registry.qreg");
  exportPath("XDG_RUNTIME_DIR", "runtime");
  exportPath("HOME", "home");
  exportPath("XDG_CONFIG_HOME", "settings");
  exportPath("XDG_CACHE_HOME", "cache");
  setenv("QRN_NO_SPLASH", "1", 1);
  return true;
}

// The release is written first because NewWorkspace is given its path. Each server step runs only
// if the one before succeeded, so hr keeps the first failure.
bool ShotSession::makeSampleWorkspace() {
  try {
    fixture::writeSampleRelease(folder_.toStdString());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "shots: %s\n", error.what());
    return false;
  }
  CComPtr<IServer> server;
  HRESULT hr = server.CoCreateInstance(CLSID_Server);
  CComPtr<IWorkspace> workspace;
  if (SUCCEEDED(hr))
    hr = server->NewWorkspace(options_.subsystems, qrn::gui::toBstr(sampleRelease()), &workspace);
  if (SUCCEEDED(hr) && workspace) hr = server->SaveWorkspace(workspace, qrn::gui::toBstr(sampleWorkspace()));
  // Closes the workspace even when saving failed; the result of closing does not change hr. The
  // application later opens the saved file by its path.
  if (workspace) server->CloseWorkspace(workspace);
  if (FAILED(hr)) std::fprintf(stderr, "shots: the server did not make the sample workspace\n");
  return SUCCEEDED(hr);
}

QString ShotSession::sampleRelease() const {
  return folder_ + QStringLiteral("/") + QString::fromLatin1(fixture::kSampleReleaseName) +
         QStringLiteral(".qrn");
}

QString ShotSession::sampleWorkspace() const { return folder_ + QStringLiteral("/sample.qrw"); }

bool ShotSession::setProductValue(const char16_t* name, const QString& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::u16string text = value.toStdU16String();
  // The size is in bytes and includes the terminating zero: a two-character value takes (2 + 1) *
  // 2 = 6 bytes.
  const LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// Replaces the whole list, so files left over from an earlier shot are dropped.
void ShotSession::answerFileDialogs(const QStringList& files) { prompter_->files_ = files; }

void ShotSession::fail(const QString& what) {
  std::fprintf(stderr, "shots: %s\n", qPrintable(what));
  ++failures_;
}

void ShotSession::finish() {
  // A second call, or a call after a start that failed early, finds no application and does
  // nothing. That lets the destructor call it unconditionally.
  if (!app_) return;
  // Shots may have edited the document; clearing the mark keeps those edits from counting as
  // unsaved changes at exit. Events still pending are then handled while the application object
  // exists.
  if (app_->document()) app_->document()->setModified(false);
  app_->exitInstance();
  settle();
  app_.reset();
}

// Needs a started application with a child frame whose right view has this class; the same holds
// for tree and its view.
qrn::gui::QrnRightView& ShotSession::rightView() {
  return *qobject_cast<qrn::gui::QrnRightView*>(app_->childFrame()->rightView());
}

qrn::gui::WorkspaceTreeView& ShotSession::tree() {
  return *qobject_cast<qrn::gui::WorkspaceTreeView*>(app_->childFrame()->treeView());
}

// A borrowed pointer: no reference is added for the caller, who must not release it.
IWorkspace* ShotSession::workspace() { return app_->document()->workspace().p; }

bool ShotSession::select(int wrapperType, const std::function<bool(QTreeWidgetItem*)>& accept) {
  // Searches depth first, testing an item before its children, so a parent wins over a matching
  // descendant. It is a std::function so that the lambda can call itself.
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    qrn::gui::BaseWrapper* wrapper = qrn::gui::WorkspaceTreeView::wrapperOf(item);
    if (wrapper && wrapper->type == wrapperType && (!accept || accept(item))) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (QTreeWidgetItem* found = find(item->child(i))) return found;
    return nullptr;
  };
  for (int i = 0; i < tree().topLevelItemCount(); ++i) {
    if (QTreeWidgetItem* found = find(tree().topLevelItem(i))) {
      // Opens every ancestor so that the chosen item is visible in the picture. Making it current
      // then tells the document through the tree's signal, and settle lets the pane appear.
      for (QTreeWidgetItem* parent = found->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
      tree().setCurrentItem(found);
      settle();
      return true;
    }
  }
  return false;
}

// Polls until the time is up, even when no event is pending, so timers and work queued along the
// way still run. With 0 the loop body is never entered.
void ShotSession::settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ShotSession::saveWindow(const QString& name) { saveWidget(*app_->mainWindow(), name); }

void ShotSession::saveWidget(QWidget& widget, const QString& name) {
  settle();
  // grab renders the widget itself, so windows lying over it are not in the picture.
  savePixmap(widget.grab(), name);
}

void ShotSession::saveScreen(const QString& name) {
  settle();
  QRect area = app_->mainWindow()->frameGeometry();
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && (widget->windowFlags() & (Qt::Popup | Qt::ToolTip)))
      area = area.united(widget->frameGeometry());
  QScreen* screen = QGuiApplication::primaryScreen();
  // Copies what the screen shows, unlike saveWidget, so separate windows appear together as they
  // overlap.
  savePixmap(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()), name);
}

// The suffix selects the PNG format, and an existing file of that name is replaced. A null pixmap
// cannot be saved, so a grab that gave nothing also counts as a failure.
void ShotSession::savePixmap(const QPixmap& picture, const QString& name) {
  const QString path = output_ + QStringLiteral("/") + name + QStringLiteral(".png");
  if (picture.save(path))
    std::printf("wrote %s\n", qPrintable(path));
  else
    fail(QStringLiteral("cannot write ") + path);
}

// Must be called before the action that opens the dialog, since run looks at the queue at once. An
// entry no dialog took stays for the next one.
void ShotSession::onNextDialog(const QString& name, std::function<void(QDialog&)> script) {
  dialogs_->expected_.emplace_back(name, std::move(script));
}

}  // namespace shots
