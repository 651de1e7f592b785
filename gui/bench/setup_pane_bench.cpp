// The setup pane's commands on one group of 8,000 questions, through the real
// application, widgets (offscreen) and server: filling the pane, Select All, a
// 1,000-row Shift+click range, Lock and Hide over every row, Restore Defaults
// after a 1,000-row range, opening the Edit menu and the context menu over
// 1,000 selected rows, and a value edit. Each iteration times one command with
// the queued work it leaves behind (command states, the end of an edit, the
// repaint); what sets the command up is not timed.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "gui/app/QrnApp.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/DialogRunner.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/panes/CMOSListView.h"
#include "gui/panes/QrnRightView.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "gui/tree/Wrappers.h"
#include "gui/treelist/TreeListView.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "server/typelib/QrnSEServer.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/OneGroupRelease.h"

namespace {

using namespace qrn::gui;

constexpr int kQuestions = 8000;
constexpr int kRangeRows = 1000;

// No box or dialog is expected: each is reported and answered as OK (Yes).
class ReportingPrompter : public Prompter {
 public:
  int messageBox(QWidget*, const QString& text, unsigned style, const QString&) override {
    std::fprintf(stderr, "setup_pane_bench: box \"%s\"\n", qPrintable(text));
    const unsigned buttons = style & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
  }
  QString openFile(const FileDialogRequest&) override { return {}; }
  QString saveFile(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

class RejectingDialogs : public DialogRunner {
 public:
  int run(QDialog& dialog) override {
    std::fprintf(stderr, "setup_pane_bench: dialog %s\n", dialog.metaObject()->className());
    return QDialog::Rejected;
  }
};

class NoHelp : public HelpLauncher {
 public:
  void showTopic(int) override {}
};

bool registered(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);  // kept open: its objects live to the end
  auto registerServer =
      handle ? reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer")) : nullptr;
  return registerServer && registerServer() == S_OK;
}

// Runs what the last step queued: command states, the end of an edit, painting.
void drain() {
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The application on a workspace of the large release, its one setup group shown.
class Session {
 public:
  Session() { ready_ = start(); }

  ~Session() {
    if (!app_) return;
    if (app_->document()) app_->document()->setModified(false);
    app_->exitInstance();
    drain();
    app_.reset();
  }

  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }

  QrnApp& app() { return *app_; }
  MainWindow& window() { return *app_->mainWindow(); }
  QrnRightView& rightView() { return *qobject_cast<QrnRightView*>(app_->childFrame()->rightView()); }
  CMOSListView& pane() { return *rightView().setupPane(); }
  CTreeListView& view() { return *pane().View(); }

  QPoint valueCell(int row) { return view().ColumnRect(row, CMOSListView::kValueColumn).center(); }
  void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view().scrollTo(view().model()->index(row, 0));
    QTest::mouseClick(view().viewport(), Qt::LeftButton, modifiers, valueCell(row));
  }
  // Rows 0 to kRangeRows - 1, chosen as a user does: a click, then a Shift+click.
  void selectMouseRange() {
    click(0);
    click(kRangeRows - 1, Qt::ShiftModifier);
    drain();
  }
  // The command as the menu runs it, with its state asked for first.
  void run(int command) {
    window().updateCommandStates();
    window().action(command)->trigger();
  }
  QMenu* editMenu() {
    for (QAction* entry : window().menuBar()->actions())
      if (entry->text() == QStringLiteral("&Edit")) return entry->menu();
    return nullptr;
  }

 private:
  bool start() {
    if (!folder_.isValid()) return failed("no temporary folder");
    const std::string base = folder_.path().toStdString();
    setenv("QRN_REGISTRY_FILE", (base + "/registry.qreg").c_str(), 1);
    setenv("QRN_SYSTEM_REGISTRY_FILE", (base + "/system.qreg").c_str(), 1);
    setenv("QRN_NO_SPLASH", "1", 1);
    setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    if (FAILED(CoInitialize(nullptr))) return failed("CoInitialize failed");
    if (!registered(QRN_ENGINE_LIBRARY) || !registered(QRN_SERVER_LIBRARY))
      return failed("the server and engine cannot be registered");
    fixture::writeReleasePair(base, "large", fixture::OneGroupRelease{kQuestions}.map(),
                              fixture::flashPlainImage());
    const QString workspaceFile = folder_.path() + QStringLiteral("/large.qrw");
    if (!savedWorkspace(folder_.path() + QStringLiteral("/large.qrn"), workspaceFile))
      return failed("the server did not make the workspace");
    app_ = std::make_unique<QrnApp>(AppServices{prompter_, dialogs_, help_}, QString());
    if (!app_->initInstance(workspaceFile) || !app_->document()) return failed("the workspace did not open");
    app_->settings().warnAdvancedCmos = 0;
    window().resize(1024, 768);
    window().show();
    if (!selectTheGroup() || pane().RowCount() != kQuestions) return failed("the setup group is not shown");
    if (!makeEverySettingLockableAndHideable()) return failed("the settings cannot be made lockable");
    drain();
    return true;
  }

  bool failed(const char* what) {
    error_ = what;
    return false;
  }

  static bool savedWorkspace(const QString& map, const QString& file) {
    CComPtr<IServer> server;
    if (FAILED(server.CoCreateInstance(CLSID_Server))) return false;
    CComPtr<IWorkspace> workspace;
    HRESULT hr = server->NewWorkspace(SUB_SYS_MASK_CMOS, toBstr(map), &workspace);
    if (SUCCEEDED(hr)) hr = server->SaveWorkspace(workspace, toBstr(file));
    if (workspace) server->CloseWorkspace(workspace);
    return SUCCEEDED(hr);
  }

  bool selectTheGroup() {
    auto& tree = *qobject_cast<WorkspaceTreeView*>(app_->childFrame()->treeView());
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
      BaseWrapper* wrapper = WorkspaceTreeView::wrapperOf(item);
      if (wrapper && wrapper->type == WRAPPER_CMOS_MENU_ITEM) {
        VARIANT_BOOL has = VARIANT_FALSE;
        CComPtr<IGroupNode> group = static_cast<WrapperCmosMenuItem*>(wrapper)->node();
        if (group && SUCCEEDED(group->get_HasSettings(&has)) && has) return item;
      }
      for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = find(item->child(i))) return found;
      return nullptr;
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
      if (QTreeWidgetItem* found = find(tree.topLevelItem(i))) {
        tree.setCurrentItem(found);
        drain();
        return true;
      }
    }
    return false;
  }

  // The worst case for Lock, Hide and the menus: every selected row is asked about and can be changed.
  bool makeEverySettingLockableAndHideable() {
    for (int row = 0; row < pane().RowCount(); ++row) {
      CComPtr<ISettingNode> setting = pane().SettingOf(pane().ItemAtRow(row));
      if (!setting || FAILED(setting->put_Lockeable(VARIANT_TRUE)) ||
          FAILED(setting->put_Hideable(VARIANT_TRUE)))
        return false;
    }
    return true;
  }

  QTemporaryDir folder_;
  ReportingPrompter prompter_;
  RejectingDialogs dialogs_;
  NoHelp help_;
  std::unique_ptr<QrnApp> app_;
  bool ready_ = false;
  std::string error_;
};

// Made by the first benchmark and ended in main, while the application and
// Qt's own statics still stand: ended by a static's destructor after main, the
// events its end drains reached objects Qt had already torn down.
std::unique_ptr<Session>& sessionSlot() {
  static std::unique_ptr<Session> instance;
  return instance;
}

Session& session() {
  std::unique_ptr<Session>& instance = sessionSlot();
  if (!instance) instance = std::make_unique<Session>();
  return *instance;
}

// Times `act` and the work it queues; `prepare` runs untimed before each.
void timeCommand(benchmark::State& state, const std::function<void(Session&)>& prepare,
                 const std::function<void(Session&)>& act) {
  Session& s = session();
  if (!s.ready()) {
    state.SkipWithError(s.error().c_str());
    return;
  }
  for (auto _ : state) {
    prepare(s);
    drain();
    const auto start = std::chrono::steady_clock::now();
    act(s);
    drain();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void nothing(Session&) {}

void BM_Fill(benchmark::State& state) {
  timeCommand(state, nothing,
              [](Session& s) { s.app().document()->updateAllViews(QrnDoc::SelectionChanged); });
}

void BM_SelectAll(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.view().ClearSelectionOfRows(); },
      [](Session& s) { s.run(ID_EDIT_SELECT_ALL); });
}

void BM_ShiftClickRange(benchmark::State& state) {
  timeCommand(
      state,
      [](Session& s) {
        s.click(0);
        s.view().scrollTo(s.view().model()->index(kRangeRows - 1, 0));
      },
      [](Session& s) {
        QTest::mouseClick(s.view().viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          s.valueCell(kRangeRows - 1));
      });
}

// Each run turns the flag of every row over: all set, then all cleared.
void BM_LockAll(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.pane().SelectAllItems(); }, [](Session& s) { s.run(ID_EDIT_LOCK); });
}

void BM_HideAll(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.pane().SelectAllItems(); }, [](Session& s) { s.run(ID_EDIT_HIDE); });
}

void BM_RestoreAfterMouseRange(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.selectMouseRange(); }, [](Session& s) { s.run(ID_EDIT_RESTORE_DEFAULTS); });
}

void BM_EditMenuOver1000Rows(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.selectMouseRange(); },
      [](Session& s) {
        QMenu* menu = s.editMenu();
        menu->popup(s.window().mapToGlobal(QPoint(40, 30)));
        drain();
        menu->hide();
      });
}

void BM_ContextMenuOver1000Rows(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.selectMouseRange(); },
      [](Session& s) {
        // The menu runs its own loop: it is closed from there once shown.
        QTimer::singleShot(0, [] {
          if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        const QPoint point = s.valueCell(kRangeRows - 1);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, s.view().viewport()->mapToGlobal(point));
        QApplication::sendEvent(s.view().viewport(), &event);
      });
}

// A double-click opens the row's choice list; another choice is picked with Enter.
void BM_ValueEdit(benchmark::State& state) {
  timeCommand(
      state, [](Session& s) { s.click(5); },
      [](Session& s) {
        QTest::mouseDClick(s.view().viewport(), Qt::LeftButton, Qt::NoModifier, s.valueCell(5));
        auto* combo = qobject_cast<QComboBox*>(s.view().ActiveEditor());
        if (!combo) return;
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        QTest::keyClick(combo, Qt::Key_Return);
      });
}

}  // namespace

BENCHMARK(BM_Fill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShiftClickRange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LockAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HideAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RestoreAfterMouseRange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EditMenuOver1000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ContextMenuOver1000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ValueEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sessionSlot().reset();
  return 0;
}
