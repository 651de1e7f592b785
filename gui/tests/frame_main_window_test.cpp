/*
 * Drives the main window without a workspace: toolbar, menus, texts, accelerators, recent files,
 * help, status bar and dropped files. The fixture shows and activates one MainWindow per test, and
 * the tests reach its commands by number through action(), comparing ids, texts and images with
 * tables written out here. Input comes as key clicks, triggered actions or events sent to the
 * window, and the outcome is read from signal spies, installed handlers or the fixture's
 * recorders. Key tests need the window active, which SetUp waits for.
 */
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <set>

#include "GuiFixture.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/CommandTable.h"
#include "gui/frame/MainWindow.h"
#include "gui/frame/ToolbarIcons.h"

// Keys in failure messages as their names.
inline void PrintTo(const QKeySequence& keys, std::ostream* out) { *out << keys.toString().toStdString(); }

namespace gui_test {
namespace {

using namespace qrn::gui;

class MainWindowTest : public GuiFixture {
 protected:
  // Shortcuts reach an action only while its window is active, so a window that never becomes
  // active ends the test here rather than as a puzzling key failure.
  void SetUp() override {
    GuiFixture::SetUp();
    window = std::make_unique<MainWindow>(AppServices{prompter, dialogs, help});
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Destroys the window while the base fixture's prompter, dialogs and help, which it was given,
  // are still set up.
  void TearDown() override {
    window.reset();
    GuiFixture::TearDown();
  }

  // Turns a bar's or menu's actions into command ids, with 0 for a separator. Hidden commands are
  // left out but hidden separators still count, so two zeros can stand side by side; the menu test
  // has to merge them.
  static std::vector<int> idsOf(const QList<QAction*>& actions) {
    std::vector<int> ids;
    for (QAction* action : actions) {
      if (!action->isVisible() && !action->isSeparator()) continue;
      ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    }
    return ids;
  }

  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, ToolbarHoldsTheButtonsInOrderWithOurImages) {
  const std::vector<int> expected = {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 32786,
                                     32787, 0,     32788, 0, 32869, 32822, 32790, 0, 57670};
  EXPECT_EQ(idsOf(window->toolBar()->actions()), expected);
  EXPECT_EQ(window->toolBar()->objectName(), QStringLiteral("59392"));
  EXPECT_EQ(window->toolBar()->iconSize(), QSize(16, 15));
  // Collects the images seen so far. Comparing each new one by its pixels catches two buttons that
  // were given the same cell of the image strip, which comparing icons as objects would not.
  std::vector<QImage> images;
  for (int id : expected) {
    if (id == 0) continue;
    const QIcon icon = window->action(id)->icon();
    ASSERT_FALSE(icon.isNull()) << id;
    EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 15)) << id;
    const QImage image = icon.pixmap(16, 15).toImage();
    EXPECT_EQ(std::count(images.begin(), images.end(), image), 0) << "same image as another button: " << id;
    images.push_back(image);
  }
}

TEST_F(MainWindowTest, ButtonTooltipAndPromptAreTheHalvesOfTheCommandString) {
  QAction* lock = window->action(ID_EDIT_LOCK_TB);
  EXPECT_EQ(lock->toolTip(), QStringLiteral("Lock BIOS setting"));
  EXPECT_EQ(lock->statusTip(), QStringLiteral("Lock selected BIOS setting from end user"));
  // The menu twin shows the same prompt in the message pane.
  EXPECT_EQ(window->action(ID_EDIT_LOCK)->statusTip(), lock->statusTip());
  // Generating media also has a menu action and a toolbar action with separate ids, so their
  // prompts are compared as well.
  EXPECT_EQ(window->action(ID_GENERATE_MEDIA)->statusTip(),
            window->action(ID_GENERATE_MEDIA_TB)->statusTip());
  // The pair above is checked word for word; for the rest it is enough that neither half of the
  // string came out empty.
  for (QAction* action : window->toolBar()->actions()) {
    if (action->isSeparator()) continue;
    EXPECT_FALSE(action->toolTip().isEmpty()) << action->data().toInt();
    EXPECT_FALSE(action->statusTip().isEmpty()) << action->data().toInt();
  }
}

TEST_F(MainWindowTest, MenusHoldTheirCommandsWithTheirTexts) {
  // Zeros are separators, as in idsOf(). No recent files are set here, so the File menu must show
  // none of their entries between 32794 and 57665.
  const struct {
    const char* title;
    std::vector<int> ids;
  } menus[] = {
      {"&File", {57600, 57601, 57602, 57603, 57604, 0, 32775, 32808, 32794, 0, 57665}},
      {"&Edit", {57635, 57634, 57637, 32859, 0, 32804, 32791, 32792, 32793, 32807, 0, 32797, 32802}},
      {"&Tools", {32798, 32800, 0, 32781}},
      {"&View", {59392, 59393}},
      {"&Help", {57670, 32860, 0, 57664}},
  };
  for (const auto& menu : menus) {
    QMenu* shown = window->menu(QString::fromLatin1(menu.title));
    ASSERT_NE(shown, nullptr) << menu.title;
    std::vector<int> ids = idsOf(shown->actions());
    // The hidden recent-file separator collapses with its neighbour.
    ids.erase(std::unique(ids.begin(), ids.end(), [](int a, int b) { return a == 0 && b == 0; }), ids.end());
    EXPECT_EQ(ids, menu.ids) << menu.title;
  }
  // Compared character by character, mnemonic marks and trailing blanks included, as in the text
  // of 32793. The key belongs to the action's shortcut, so no tab or key name may be left in the
  // text.
  const struct {
    int id;
    const char* text;
  } texts[] = {
      {57600, "&New Workspace..."},
      {57601, "&Open Workspace..."},
      {57604, "Save Workspace &As..."},
      {32791, "&Lock BIOS Setting(s)"},
      {32793, "Set SMBIOS Value(s) to &Prompt "},
      {32797, "Restore All &Defaults"},
      {32800, "Update Workspace to a Different &BIOS File..."},
      {57664, "&About Quarnel Selvane..."},
      {32860, "&Send Feedback"},
  };
  for (const auto& c : texts) EXPECT_EQ(window->action(c.id)->text().toStdString(), c.text) << c.id;
}

TEST_F(MainWindowTest, RecentFilesShowUpToTenAndOpenTheirPath) {
  QStringList files;
  for (int i = 1; i <= 10; ++i) files.append(QStringLiteral("/w/ws%1.qrw").arg(i));
  window->setRecentFiles(files);
  // Has to exist before the trigger, since a spy records only signals sent after it was made.
  QSignalSpy chosen(window.get(), &MainWindow::recentFileChosen);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(window->action(ID_FILE_MRU_FILE1 + i)->isVisible()) << i;
  EXPECT_EQ(window->action(ID_FILE_MRU_FILE1)->text(), QStringLiteral("&1 ws1.qrw"));
  // The first entry already has 1 as its mnemonic, so the tenth marks its 0 instead.
  EXPECT_EQ(window->action(ID_FILE_MRU_FILE1 + 9)->text(), QStringLiteral("1&0 ws10.qrw"));
  // Offset 2 is the third entry, hence ws3; the signal must carry the full path, not the shortened
  // name in the menu.
  window->action(ID_FILE_MRU_FILE1 + 2)->trigger();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("/w/ws3.qrw"));
  window->setRecentFiles({});
  EXPECT_FALSE(window->action(ID_FILE_MRU_FILE1)->isVisible());
}

// A text as a menu draws it: the painter reads its mnemonics as menus do, showing none.
QImage drawnAsMenuText(const QString& text, int flags) {
  // Both texts are drawn on the same size and ground with the same default font, so equal images
  // mean equal visible text.
  QImage image(600, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawText(image.rect(), flags, text);
  return image;
}

TEST_F(MainWindowTest, RecentFilesShowTheirNamesAsTheyAre) {
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {
      {"/w/Name with spaces & \u00fcn\u00ef.qrw", "1 Name with spaces & \u00fcn\u00ef.qrw"},
      {"/w/a&&b.qrw", "1 a&&b.qrw"},
      {"/w/&.qrw", "1 &.qrw"},
  };
  for (const auto& c : cases) {
    window->setRecentFiles({QString::fromUtf8(c.file)});
    const QString text = window->action(ID_FILE_MRU_FILE1)->text();
    // With TextHideMnemonic the painter takes & as a mark and && as one ampersand; with 0 it draws
    // the text literally. The entry text "&1 &&.qrw" therefore looks like "1 &.qrw", while an
    // unescaped & in a file name would vanish and make the images differ.
    EXPECT_EQ(drawnAsMenuText(text, Qt::TextHideMnemonic), drawnAsMenuText(QString::fromUtf8(c.shown), 0))
        << text.toStdString();
    // The number stays the entry's key.
    EXPECT_EQ(QKeySequence::mnemonic(text), QKeySequence(Qt::ALT | Qt::Key_1)) << text.toStdString();
  }
}

TEST_F(MainWindowTest, CommandsWithoutCodeAreDisabled) {
  // The commands that work with no workspace open. The comparison below runs both ways: one of
  // these that is disabled fails, and so does another command that is enabled.
  const std::set<int> working = {ID_APP_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_HELP_TOPICS,
                                 ID_HELP_FEEDBACK};
  for (QAction* action : window->actions()) {
    const int id = action->data().toInt();
    EXPECT_EQ(action->isEnabled(), working.count(id) == 1) << id;
  }
  // Ctrl+S has no document to save: nothing happens and nothing is asked.
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(MainWindowTest, EveryAcceleratorRunsItsCommandAlone) {
  // Some commands have two keys, so their ids appear twice: 57634 with Ctrl+C and Ctrl+Insert,
  // 57635 with Ctrl+X and Shift+Delete, 57637 with Ctrl+V and Shift+Insert.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
  } table[] = {
      {Qt::Key_A, Qt::ControlModifier, 32859},      {Qt::Key_B, Qt::ControlModifier, 32800},
      {Qt::Key_C, Qt::ControlModifier, 57634},      {Qt::Key_D, Qt::ControlModifier, 32797},
      {Qt::Key_E, Qt::ControlModifier, 32807},      {Qt::Key_H, Qt::ControlModifier, 32792},
      {Qt::Key_I, Qt::ControlModifier, 32775},      {Qt::Key_K, Qt::ControlModifier, 32798},
      {Qt::Key_L, Qt::ControlModifier, 32791},      {Qt::Key_M, Qt::ControlModifier, 32802},
      {Qt::Key_N, Qt::ControlModifier, 57600},      {Qt::Key_O, Qt::ControlModifier, 57601},
      {Qt::Key_P, Qt::ControlModifier, 32793},      {Qt::Key_R, Qt::ControlModifier, 32794},
      {Qt::Key_S, Qt::ControlModifier, 57603},      {Qt::Key_V, Qt::ControlModifier, 57637},
      {Qt::Key_Delete, Qt::ShiftModifier, 57635},   {Qt::Key_F2, Qt::NoModifier, 32804},
      {Qt::Key_F6, Qt::NoModifier, 57680},          {Qt::Key_F6, Qt::ShiftModifier, 57681},
      {Qt::Key_Insert, Qt::ControlModifier, 57634}, {Qt::Key_Insert, Qt::ShiftModifier, 57637},
      {Qt::Key_W, Qt::ControlModifier, 57602},      {Qt::Key_X, Qt::ControlModifier, 57635},
      {Qt::Key_Y, Qt::ControlModifier, 32808},      {Qt::Key_F1, Qt::NoModifier, 57670},
  };
  std::vector<int> ran;
  for (QAction* action : window->actions()) {
    const int id = action->data().toInt();
    // A disabled action ignores its shortcut, and most commands start disabled, so the test also
    // relies on a handler enabling its command. `id` is copied because the handler outlives the
    // loop pass; `ran` is a reference, so no handler may run after this test's body.
    window->setCommandHandler(id, [&ran, id] { ran.push_back(id); });
  }
  for (const auto& c : table) {
    ran.clear();
    QTest::keyClick(window.get(), c.key, c.modifiers);
    // Comparing the whole list catches a key that does nothing, one that runs a second command and
    // one that runs twice. Two actions sharing a key show up as an empty list, because Qt then
    // triggers neither.
    EXPECT_EQ(ran, std::vector<int>{c.command}) << QKeySequence(c.key | c.modifiers).toString().toStdString();
  }
}

TEST_F(MainWindowTest, EveryMenuEntryShowsTheKeyItsTextNames) {
  // A menu shows an action's first key; Cut keeps Shift+Delete as its second.
  QAction* cut = window->action(ID_EDIT_CUT);
  EXPECT_EQ(cut->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+X"));
  EXPECT_EQ(cut->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X),
                                                   QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
  // Checks the command table against the actions, so a key changed in a menu text but not in the
  // shortcuts, or the other way round, is found.
  for (const CommandText& command : commandTexts()) {
    // Takes what follows the first tab: "Text\tCtrl+N" gives "Ctrl+N". A command with no menu
    // text, or with no tab in it, gives an empty key and is skipped.
    const QString key = command.menuText ? QString::fromUtf16(command.menuText).section(u'\t', 1) : QString();
    if (key.isEmpty()) continue;
    EXPECT_EQ(window->action(command.id)->shortcut(), QKeySequence(key.trimmed())) << command.id;
  }
}

TEST_F(MainWindowTest, F1ShowsTheGeneralHelpTopicAndFeedbackTopicSix) {
  QTest::keyClick(window.get(), Qt::Key_F1);
  window->action(ID_HELP_FEEDBACK)->trigger();
  // The help recorder keeps topics in the order of the calls: 1 from the key, then 6 from the
  // feedback command.
  EXPECT_EQ(help.topics, (std::vector<int>{1, 6}));
}

TEST_F(MainWindowTest, StatusBarHasTheWidePaneAndGreyedLockIndicators) {
  QLabel* pane = window->statusPane();
  EXPECT_EQ(pane->objectName(), QStringLiteral("220"));
  // The pane must be at least 79 blanks wide in its own font, so the limit follows the font rather
  // than a fixed pixel count.
  EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(QString(79, QLatin1Char(' '))));
  // Blanks are kept as given; a pane that trimmed its text would end up empty here.
  window->setStatusPaneText(QStringLiteral("  "));
  EXPECT_EQ(pane->text(), QStringLiteral("  "));
  window->setStatusPaneColor(Qt::red);
  EXPECT_EQ(pane->palette().color(QPalette::WindowText), QColor(Qt::red));

  const struct {
    const char* name;
    const char* text;
  } indicators[] = {{"59137", "CAP"}, {"59138", "NUM"}, {"59139", "SCRL"}};
  // Carries the right edge along from widget to widget, so each indicator has to start beyond the
  // one before it. That fixes the order pane, CAP, NUM, SCRL and rules out overlaps.
  int previousRight = pane->geometry().right();
  for (const auto& c : indicators) {
    auto* label = window->statusBar()->findChild<QLabel*>(QString::fromLatin1(c.name));
    ASSERT_NE(label, nullptr) << c.name;
    EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
    EXPECT_FALSE(label->isEnabled());
    EXPECT_GT(label->geometry().left(), previousRight) << c.name;
    previousRight = label->geometry().right();
  }
  window->setMessageText(QStringLiteral("Double-click to edit a value."));
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Double-click to edit a value."));
}

TEST_F(MainWindowTest, StartsWithAnEmptyMdiAreaAndTheApplicationTitle) {
  EXPECT_EQ(window->centralWidget(), window->mdiArea());
  EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(window->windowTitle(), loadString(IDS_APP_NAME));
}

TEST_F(MainWindowTest, DroppedFilesAreReportedAsLocalPaths) {
  QSignalSpy dropped(window.get(), &MainWindow::filesDropped);
  QMimeData data;
  // One local file and one web address: only the first may be reported, and the address must not
  // leave an empty path in the list.
  data.setUrls(
      {QUrl::fromLocalFile(QStringLiteral("/w/a.qrw")), QUrl(QStringLiteral("https://example.org/x"))});
  const QPoint at = window->mdiArea()->geometry().center();
  // The events go directly to the window, so Qt doesn't hold back the drop when the enter event is
  // refused. The acceptance is therefore checked on its own, as in real use a refused enter means
  // no drop follows.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  // One drop gives one signal with the whole list. The ASSERT protects the at(0) below from an
  // empty spy.
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList{QStringLiteral("/w/a.qrw")});
}

}  // namespace
}  // namespace gui_test
