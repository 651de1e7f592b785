#include "gui/frame/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "gui/common/ApplicationIcon.h"
#include "gui/common/LiteralText.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/CommandTable.h"
#include "gui/frame/KeyboardLocks.h"
#include "gui/frame/StatusHintTip.h"
#include "gui/frame/ToolbarIcons.h"

namespace qrn::gui {
namespace {

QString idName(int id) { return QString::number(id); }

// A command's prompt: the string table's when it holds both halves for the id,
// else ours, else its twin's.
QString ownPromptOf(int commandId) {
  const QString table = loadString(commandId);
  if (table.contains(QLatin1Char('\n'))) return table;
  const CommandText* text = commandText(commandId);
  return text && text->prompt ? QString::fromUtf16(text->prompt) : QString();
}

QString promptOf(int commandId) {
  const QString own = ownPromptOf(commandId);
  return own.isEmpty() && twinOf(commandId) ? ownPromptOf(twinOf(commandId)) : own;
}

QLabel* indicator(const QString& text, int id) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(idName(id));
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  return label;
}

}  // namespace

MainWindow::MainWindow(AppServices services, QWidget* parent) : QMainWindow(parent), services_(services) {
  setupUi();
}

// The MDI area reports its windows going while this window is half destroyed.
MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  // Focus moves while the children go: no state update may reach a half-destroyed window.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
  enablers_.clear();
  disconnect(mdiArea_, nullptr, this, nullptr);
  for (QMdiSubWindow* window : mdiArea_->subWindowList()) disconnect(window, nullptr, this, nullptr);
}

void MainWindow::setupUi() {
  setObjectName(QStringLiteral("128"));
  setWindowTitle(loadString(IDS_APP_NAME));
  setWindowIcon(applicationIcon());
  setAcceptDrops(true);
  resize(800, 600);

  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName(idName(AFX_IDW_PANE_FIRST));
  setCentralWidget(mdiArea_);
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MainWindow::updateChildFrameCommands);

  for (const CommandText& command : commandTexts()) addCommand(command.id);
  setupMenus();
  setupToolBar();
  setupStatusBar();
  setupAccelerators();
  setupFrameCommands();
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &MainWindow::requestCommandStateUpdate);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::requestCommandStateUpdate);
  for (QMenu* menu : findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
}

QAction* MainWindow::addCommand(int commandId) {
  auto* action = new QAction(this);
  action->setObjectName(idName(commandId));
  action->setData(commandId);
  const CommandText* text = commandText(commandId);
  if (text && text->menuText)
    action->setText(QString::fromUtf16(text->menuText).section(QLatin1Char('\t'), 0, 0));
  const QString prompt = promptOf(commandId);
  action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
  action->setToolTip(prompt.section(QLatin1Char('\n'), 1, 1));
  action->setIcon(toolbarIcon(commandId));
  action->setIconVisibleInMenu(false);
  action->setEnabled(false);
  connect(action, &QAction::triggered, this, [this, commandId] {
    const auto handler = handlers_.find(commandId);
    if (handler == handlers_.end() || !handler->second) return;
    // The state may have changed since it was last asked for.
    const auto enabler = enablers_.find(commandId);
    if (enabler != enablers_.end() && enabler->second && !enabler->second()) return;
    const std::function<void()> run = handler->second;  // the handler may replace itself
    run();
    requestCommandStateUpdate();
  });
  actions_[commandId] = action;
  addAction(action);  // accelerators work while the menus are closed
  return action;
}

QAction* MainWindow::action(int commandId) const {
  const auto found = actions_.find(commandId);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::setCommandHandler(int commandId, std::function<void()> handler) {
  if (!action(commandId)) return;
  handlers_[commandId] = std::move(handler);
  applyCommandState(commandId);
}

void MainWindow::setWorkspaceCommandHandler(int commandId, std::function<void()> handler,
                                            std::function<bool()> enabler, OpenEdit openEdit) {
  if (!action(commandId)) return;
  if (handler && openEdit == OpenEdit::Ends)
    handler = [this, run = std::move(handler)] {
      if (endOpenEdits()) run();
    };
  if (std::find(workspaceCommands_.begin(), workspaceCommands_.end(), commandId) ==
      workspaceCommands_.end()) {
    workspaceCommands_.push_back(commandId);
    replacedHandlers_[commandId] = handlers_[commandId];
  }
  enablers_[commandId] = std::move(enabler);
  setCommandHandler(commandId, std::move(handler));
}

void MainWindow::clearWorkspaceCommands() {
  const std::vector<int> commands = std::move(workspaceCommands_);
  workspaceCommands_.clear();
  for (int id : commands) {
    enablers_.erase(id);
    setCommandHandler(id, replacedHandlers_[id]);
  }
  replacedHandlers_.clear();
}

void MainWindow::setCommandEnabler(int commandId, std::function<bool()> enabler) {
  if (!action(commandId)) return;
  enablers_[commandId] = std::move(enabler);
  applyCommandState(commandId);
}

void MainWindow::applyCommandState(int commandId) {
  QAction* command = action(commandId);
  const auto handler = handlers_.find(commandId);
  bool enabled = handler != handlers_.end() && handler->second;
  const auto enabler = enablers_.find(commandId);
  if (enabled && enabler != enablers_.end() && enabler->second) enabled = enabler->second();
  command->setEnabled(enabled);
}

void MainWindow::updateCommandStates() {
  stateUpdatePending_ = false;
  for (const auto& [id, enabler] : enablers_)
    if (enabler) applyCommandState(id);
}

void MainWindow::requestCommandStateUpdate() {
  if (stateUpdatePending_ || enablers_.empty()) return;
  stateUpdatePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (stateUpdatePending_) updateCommandStates();
      },
      Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Before Qt matches the key against the commands' shortcuts.
      if (!enablers_.empty()) updateCommandStates();
      break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      requestCommandStateUpdate();
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::addCommands(QMenu* menu, std::initializer_list<int> commandIds) {
  for (int id : commandIds) {
    if (id == 0)
      menu->addSeparator();
    else
      menu->addAction(action(id));
  }
}

QMenu* MainWindow::menu(const QString& title) const {
  for (QAction* entry : menuBar()->actions())
    if (entry->menu() && entry->text() == title) return entry->menu();
  return nullptr;
}

void MainWindow::setupMenus() {
  fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
  addCommands(fileMenu_, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0,
                          ID_GENERATE_INSTALL_FILES, ID_GENERATE_MEDIA, ID_GENERATE_REPORT});
  recentSeparator_ = fileMenu_->addSeparator();
  for (int i = 0; i < 10; ++i) {
    QAction* recent = addCommand(ID_FILE_MRU_FILE1 + i);
    recent->setVisible(false);
    fileMenu_->addAction(recent);
  }
  fileMenu_->addSeparator();
  fileMenu_->addAction(action(ID_APP_EXIT));
  recentSeparator_->setVisible(false);

  addCommands(menuBar()->addMenu(QStringLiteral("&Edit")),
              {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, 0, ID_EDIT_VALUE, ID_EDIT_LOCK,
               ID_EDIT_HIDE, ID_EDIT_PROMPT, ID_EDIT_CLEAR_LOCK_HIDE, 0, ID_EDIT_RESTORE_DEFAULTS,
               ID_EDIT_MARK_REVIEWED});
  addCommands(menuBar()->addMenu(QStringLiteral("&Tools")),
              {ID_TOOLS_COMPONENTS, ID_TOOLS_UPDATE_RELEASE, 0, ID_TOOLS_OPTIONS});
  addCommands(menuBar()->addMenu(QStringLiteral("&View")), {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR});
  addCommands(menuBar()->addMenu(QStringLiteral("&Help")),
              {ID_HELP_TOPICS, ID_HELP_FEEDBACK, 0, ID_APP_ABOUT});
}

void MainWindow::setupToolBar() {
  toolBar_ = addToolBar(QString());
  toolBar_->setObjectName(idName(AFX_IDW_TOOLBAR));
  toolBar_->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
  toolBar_->setMovable(false);
  toolBar_->toggleViewAction()->setVisible(false);
  for (int id : toolbarCommands()) {
    if (id == 0)
      toolBar_->addSeparator();
    else
      toolBar_->addAction(action(id));
  }
}

void MainWindow::setupStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(idName(AFX_IDW_STATUS_BAR));
  const QString width = loadString(IDS_STATUS_PANE_WIDTH);
  statusPane_ = indicator(width, ID_INDICATOR_STATUS_PANE);
  statusPane_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  statusPane_->setMinimumWidth(statusPane_->fontMetrics().horizontalAdvance(width) +
                               2 * statusPane_->frameWidth());
  statusPane_->setAutoFillBackground(true);
  bar->addPermanentWidget(statusPane_);
  new StatusHintTip(bar, statusPane_);
  // Each lock's pane is grey while the lock is off or its state is not known.
  const struct {
    const char* text;
    int id;
    KeyboardLocks::Lock lock;
  } indicators[] = {{"CAP", ID_INDICATOR_CAPS, KeyboardLocks::Caps},
                    {"NUM", ID_INDICATOR_NUM, KeyboardLocks::Num},
                    {"SCRL", ID_INDICATOR_SCRL, KeyboardLocks::Scroll}};
  auto* locks = new KeyboardLocks(this);
  for (const auto& entry : indicators) {
    QLabel* label = indicator(QString::fromLatin1(entry.text), entry.id);
    const auto show = [label, locks, lock = entry.lock] { label->setEnabled(locks->isOn(lock)); };
    show();
    connect(locks, &KeyboardLocks::changed, label, show);
    bar->addPermanentWidget(label);
  }
}

void MainWindow::setupAccelerators() {
  std::map<int, QList<QKeySequence>> keys;
  for (const Accelerator& accelerator : accelerators())
    keys[accelerator.command].append(QKeySequence(accelerator.keys));
  for (auto& [id, sequences] : keys) {
    QAction* command = action(id);
    if (!command) continue;
    // A menu shows an action's first key: the one its text names goes first.
    const CommandText* text = commandText(id);
    const QKeySequence named(text && text->menuText
                                 ? QString::fromUtf16(text->menuText).section(QLatin1Char('\t'), 1).trimmed()
                                 : QString());
    std::stable_partition(sequences.begin(), sequences.end(),
                          [&named](const QKeySequence& sequence) { return sequence == named; });
    command->setShortcuts(sequences);
  }
}

void MainWindow::setupFrameCommands() {
  setCommandHandler(ID_APP_EXIT, [this] { close(); });
  QAction* toolbarToggle = action(ID_VIEW_TOOLBAR);
  toolbarToggle->setCheckable(true);
  toolbarToggle->setChecked(true);
  setCommandHandler(ID_VIEW_TOOLBAR,
                    [this, toolbarToggle] { toolBar_->setVisible(toolbarToggle->isChecked()); });
  QAction* statusToggle = action(ID_VIEW_STATUS_BAR);
  statusToggle->setCheckable(true);
  statusToggle->setChecked(true);
  setCommandHandler(ID_VIEW_STATUS_BAR,
                    [this, statusToggle] { statusBar()->setVisible(statusToggle->isChecked()); });
  // Without a workspace window, Help Topics is the application's general topic.
  setCommandHandler(ID_HELP_TOPICS, [this] { services_.help.showTopic(HELP_CONTEXT_GENERAL); });
  setCommandHandler(ID_HELP_FEEDBACK, [this] { services_.help.showTopic(HELP_CONTEXT_FEEDBACK); });
}

QMdiSubWindow* MainWindow::addChildFrame(ChildFrame* frame) {
  QMdiSubWindow* window = mdiArea_->addSubWindow(frame);
  window->setAttribute(Qt::WA_DeleteOnClose);
  giveUpOurKeys(window);
  connect(window, &QObject::destroyed, this, &MainWindow::updateChildFrameCommands, Qt::QueuedConnection);
  connect(window, &QMdiSubWindow::windowStateChanged, this, [this, window] { showTitleOf(window); });
  connect(window, &QWidget::windowTitleChanged, this, [this, window] { showTitleOf(window); });
  window->showMaximized();
  mdiArea_->setActiveSubWindow(window);
  updateChildFrameCommands();
  return window;
}

// The workspace window's system menu takes keys of its own (Close: Ctrl+W);
// one key with two actions would run neither.
void MainWindow::giveUpOurKeys(QMdiSubWindow* window) const {
  if (!window->systemMenu()) return;
  for (QAction* entry : window->systemMenu()->actions()) {
    QList<QKeySequence> kept = entry->shortcuts();
    kept.removeIf([this](const QKeySequence& sequence) {
      return std::any_of(actions_.begin(), actions_.end(), [&sequence](const auto& command) {
        return command.second->shortcuts().contains(sequence);
      });
    });
    entry->setShortcuts(kept);
  }
}

void MainWindow::showTitleOf(QMdiSubWindow* window) {
  const QString application = loadString(IDS_APP_NAME);
  const QString document = window->windowTitle();
  if (document.isEmpty())
    setWindowTitle(application);
  else if (window->isMaximized())
    setWindowTitle(application + QStringLiteral(" - [") + document + QLatin1Char(']'));
  else
    setWindowTitle(application + QStringLiteral(" - ") + document);
}

ChildFrame* MainWindow::activeChildFrame() const {
  QMdiSubWindow* window = mdiArea_->activeSubWindow();
  return window ? qobject_cast<ChildFrame*>(window->widget()) : nullptr;
}

bool MainWindow::endOpenEdits() const {
  for (QMdiSubWindow* window : mdiArea_->subWindowList())
    if (auto* frame = qobject_cast<ChildFrame*>(window->widget()); frame && !frame->endOpenEdits())
      return false;
  return true;
}

void MainWindow::updateChildFrameCommands() {
  if (activeChildFrame()) {
    setCommandHandler(ID_NEXT_PANE, [this] {
      if (ChildFrame* frame = activeChildFrame()) frame->cycleFocus(true);
    });
    setCommandHandler(ID_PREV_PANE, [this] {
      if (ChildFrame* frame = activeChildFrame()) frame->cycleFocus(false);
    });
  } else {
    setCommandHandler(ID_NEXT_PANE, {});
    setCommandHandler(ID_PREV_PANE, {});
  }
}

void MainWindow::setStatusPaneText(const QString& text) { statusPane_->setText(text); }

void MainWindow::setStatusPaneColor(const QColor& color) {
  QPalette palette = statusPane_->palette();
  palette.setColor(QPalette::WindowText, color);
  statusPane_->setPalette(palette);
}

void MainWindow::setMessageText(const QString& text) { statusBar()->showMessage(text); }

void MainWindow::setRecentFiles(const QStringList& files) {
  for (int i = 0; i < 10; ++i) {
    QAction* recent = action(ID_FILE_MRU_FILE1 + i);
    const bool shown = i < files.size();
    recent->setVisible(shown);
    if (!shown) continue;
    const QString path = files[i];
    const QString number = i + 1 < 10 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
    recent->setText(number + QLatin1Char(' ') + menuLiteral(QFileInfo(path).fileName()));
    recent->setStatusTip(path);
    setCommandHandler(ID_FILE_MRU_FILE1 + i, [this, path] { emit recentFileChosen(path); });
  }
  recentSeparator_->setVisible(!files.isEmpty());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  emit filesDropped(paths);
}

}  // namespace qrn::gui
