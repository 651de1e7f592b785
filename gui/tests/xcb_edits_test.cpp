// Cell edits that a command or a click elsewhere must not lose, with real keys
// and pointer: what is typed into an open editor is what Save writes, a refused
// fan-control value stops the save with its box and keeps the editor open on
// it, and a click on another tree item of the same pane stores the edit in the
// row it was made on before the pane shows the other item.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <optional>

#include "ModelValues.h"
#include "XServer.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/QtPrompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/panes/SMBIOSListView.h"
#include "gui/panes/ThermalManagementView.h"
#include "pane_fixture.h"
#include "platform/ComVariant.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

constexpr int kDutyLowRow = 1;  // a fan's rows: Mapping, DutyLow (%) from 0 to 100, Frequency

class XcbEditsTest : public OnXServer<PaneFixture> {
 protected:
  // The application started on the workspace file, its main window active; no warnings before edits.
  void startOn(const QString& path) {
    ASSERT_TRUE(start(path));
    app->settings().warnAdvancedCmos = 0;
    app->settings().warnThermal = 0;
    window().show();
    window().activateWindow();
    ASSERT_TRUE(waitUntilActive(window()));
  }

  // Clicks the tree item with the pointer and waits until it is the tree's current item.
  void clickTreeItem(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    tree().scrollToItem(item);
    clickAt(*tree().viewport(), tree().visualItemRect(item).center());
    ASSERT_TRUE(waitFor([this, item] { return tree().currentItem() == item; },
                        "the clicked tree item to be selected"));
  }
  QTreeWidgetItem* fanItem(const QString& name) const {
    return treeItemOf(WRAPPER_THERM_MENU_ITEM, [&name](BaseWrapper& wrapper) {
      return textOf(static_cast<WrapperThermMenuItem&>(wrapper).node().p, &IThermGroup::get_Name) == name;
    });
  }
  // The setup groups with a choice to change in their first row.
  std::vector<QTreeWidgetItem*> setupGroups() const {
    std::vector<QTreeWidgetItem*> groups;
    for (QTreeWidgetItem* item : treeItems()) {
      auto* wrapper = WorkspaceTreeView::wrapperOf(item);
      if (!wrapper || wrapper->type != WRAPPER_CMOS_MENU_ITEM) continue;
      CComPtr<IGroupNode> group = static_cast<WrapperCmosMenuItem*>(wrapper)->node();
      if (!qrn::gui::flagOf(group.p, &IGroupNode::get_HasSettings)) continue;
      CComPtr<ISettingList> settings;
      check(group->get_SettingList(&settings));
      CComPtr<ISettingNode> first;
      check(settings->GetFirst(&first));
      if (first && choicesOf(*first).size() >= 2) groups.push_back(item);
    }
    return groups;
  }

  // Double-clicks the cell with the pointer; the editor that opened there, once it has the keyboard.
  QWidget* openEditor(ListPane& pane, int row, int column) {
    clickAt(*pane.View()->viewport(), cellCentre(pane, row, column), 2);
    EXPECT_TRUE(
        waitFor([&pane] { return pane.View()->ActiveEditor() != nullptr; }, "the cell's editor to open"));
    QWidget* editor = pane.View()->ActiveEditor();
    EXPECT_TRUE(
        waitFor([editor] { return editor && editor->hasFocus(); }, "the editor to have the keyboard"));
    return editor;
  }
  // Types over the open edit box's text and waits until it shows what was typed.
  static void typeOver(QWidget* editor, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->text().isEmpty() || edit->selectedText() == edit->text())
        << "the typed text must replace the cell's";
    typeText(text);
    ASSERT_TRUE(waitFor([edit, text] { return edit->text() == text; }, "the typed text to arrive"));
  }
  // Ctrl+W, then waits until the workspace has closed or a box was asked (which fails the test).
  void closeWithCtrlW() {
    pressKeys(QStringLiteral("ctrl+w"));
    EXPECT_TRUE(waitFor([this] { return app->document() == nullptr || !prompter.asked().empty(); },
                        "the workspace to close"));
    EXPECT_EQ(app->document(), nullptr);
    EXPECT_TRUE(prompter.boxTexts().empty()) << "asked " << prompter.boxTexts().front().toStdString();
  }
  // Ctrl+S, then waits until the open editor has gone and the document is saved.
  void saveWithCtrlS(ListPane& pane) {
    pressKeys(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(waitFor([&pane] { return pane.View()->ActiveEditor() == nullptr; }, "the editor to close"));
    settle();
  }
};

TEST_F(XcbEditsTest, ASerialNumberTypedAndSavedWithCtrlSIsInTheFileAndNotAskedAgain) {
  const QString path = savedWorkspace("serial", Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  ASSERT_NO_FATAL_FAILURE(startOn(path));
  clickTreeItem(treeItemOf(WRAPPER_SMBIOS_MENU_ITEM));
  SMBIOSListView& pane = *rightView().smbiosPane();
  int row = -1;
  for (int r = 0; r < pane.RowCount(); ++r)
    if (pane.GetCellText(pane.ItemAtRow(r), SMBIOSListView::kNameColumn) ==
        QStringLiteral("System Serial Number"))
      row = r;
  ASSERT_GE(row, 0);
  QWidget* editor = openEditor(pane, row, SMBIOSListView::kValueColumn);
  ASSERT_NO_FATAL_FAILURE(typeOver(editor, QStringLiteral("SN-0001")));

  saveWithCtrlS(pane);
  EXPECT_FALSE(app->document()->isModified());
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(row), SMBIOSListView::kValueColumn), QStringLiteral("SN-0001"));
  // Having saved, closing asks nothing.
  closeWithCtrlW();
  EXPECT_EQ(smbiosValue(ReopenedWorkspace(path).workspace(), QStringLiteral("System Serial Number")),
            QStringLiteral("SN-0001"));
}

TEST_F(XcbEditsTest, AFanValueTypedAndSavedWithCtrlSIsInTheFile) {
  const QString path = savedWorkspace("fan", Release::FanControl, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL);
  ASSERT_EQ(
      fanValue(ReopenedWorkspace(path).workspace(), QStringLiteral("Fan D"), QStringLiteral("DutyLow (%)")),
      QStringLiteral("100"));
  ASSERT_NO_FATAL_FAILURE(startOn(path));
  clickTreeItem(fanItem(QStringLiteral("Fan D")));
  ThermalManagementView& pane = *rightView().fanControlPane();
  ASSERT_EQ(pane.GetCellText(pane.ItemAtRow(kDutyLowRow), ThermalManagementView::kNameColumn),
            QStringLiteral("DutyLow (%)"));
  QWidget* editor = openEditor(pane, kDutyLowRow, ThermalManagementView::kValueColumn);
  ASSERT_NO_FATAL_FAILURE(typeOver(editor, QStringLiteral("42")));

  saveWithCtrlS(pane);
  EXPECT_FALSE(app->document()->isModified());
  closeWithCtrlW();
  EXPECT_EQ(
      fanValue(ReopenedWorkspace(path).workspace(), QStringLiteral("Fan D"), QStringLiteral("DutyLow (%)")),
      QStringLiteral("42"));
}

class XcbRefusedEditTest : public XcbEditsTest {
 protected:
  void SetUp() override {
    XcbEditsTest::SetUp();
    boxes = &realBoxes;
  }
  // Ctrl+S with the editor open on an out-of-range value: the range's box, answered with Return,
  // and the editor held open on the value with the keyboard.
  void saveRefused(ThermalManagementView& pane, QWidget* editor, const QString& minimum,
                   const QString& maximum) {
    const QString typed = qobject_cast<QLineEdit*>(editor)->text();
    // Kept to the end: a box shown again later is closed as a failure instead of waiting for ever.
    ModalAnswers& answers = answers_.emplace();
    QString shown;
    answers.then([&shown](QWidget& modal) {
      if (auto* box = qobject_cast<QMessageBox*>(&modal)) shown = box->text();
      pressKeys(QStringLiteral("Return"));
    });
    pressKeys(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(waitFor([&answers] { return answers.allAnswered(); }, "the box to be answered and closed"));
    EXPECT_EQ(shown, formatText(loadString(IDS_INTEGER_BETWEEN), {minimum, maximum}));
    ASSERT_EQ(pane.View()->ActiveEditor(), editor);
    ASSERT_TRUE(waitFor([editor] { return editor->hasFocus(); }, "the editor to have the keyboard again"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), typed);
  }
  void TearDown() override {
    answers_.reset();
    XcbEditsTest::TearDown();
  }
  QtPrompter realBoxes;
  std::optional<ModalAnswers> answers_;
};

TEST_F(XcbRefusedEditTest, AnOutOfRangeFanValueStopsTheSaveWithItsBoxAndKeepsTheEditorOpenOnIt) {
  const QString path =
      savedWorkspace("refused", Release::FanControl, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL);
  ASSERT_NO_FATAL_FAILURE(startOn(path));
  // A change the file does not hold yet: a save that ran would write it.
  ASSERT_TRUE(SUCCEEDED(fanSetting(workspace(), QStringLiteral("Fan G"), QStringLiteral("DutyLow (%)"))
                            ->put_Value(CComVariant(toBstr(QStringLiteral("7"))))));
  clickTreeItem(fanItem(QStringLiteral("Fan D")));
  ThermalManagementView& pane = *rightView().fanControlPane();
  QWidget* editor = openEditor(pane, kDutyLowRow, ThermalManagementView::kValueColumn);
  ASSERT_NO_FATAL_FAILURE(typeOver(editor, QStringLiteral("101")));

  // The editor is still open on the refused value, with the keyboard.
  ASSERT_NO_FATAL_FAILURE(saveRefused(pane, editor, QStringLiteral("0"), QStringLiteral("100")));
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(kDutyLowRow), ThermalManagementView::kValueColumn),
            QStringLiteral("100"));
  // Nothing was saved.
  EXPECT_EQ(
      fanValue(ReopenedWorkspace(path).workspace(), QStringLiteral("Fan G"), QStringLiteral("DutyLow (%)")),
      QStringLiteral("0"));
  // A value in range typed over it is saved with the other change.
  qobject_cast<QLineEdit*>(editor)->selectAll();
  ASSERT_NO_FATAL_FAILURE(typeOver(editor, QStringLiteral("42")));
  saveWithCtrlS(pane);
  ReopenedWorkspace file(path);
  EXPECT_EQ(fanValue(file.workspace(), QStringLiteral("Fan D"), QStringLiteral("DutyLow (%)")),
            QStringLiteral("42"));
  EXPECT_EQ(fanValue(file.workspace(), QStringLiteral("Fan G"), QStringLiteral("DutyLow (%)")),
            QStringLiteral("7"));
}

// Escape on the editor held open on a refused value cancels the edit as on any open editor: no
// box, the stored value as it was, and the next key goes where it would without the edit.
TEST_F(XcbRefusedEditTest, EscapeOnTheEditorHeldOnARefusedValueCancelsItWithoutABox) {
  const QString path = savedWorkspace("escape", Release::FanControl, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL);
  const QString zone = QStringLiteral("Zone A"), name = QStringLiteral("TempAllOn (Celsius)");
  ASSERT_NO_FATAL_FAILURE(startOn(path));
  clickTreeItem(fanItem(zone));
  ThermalManagementView& pane = *rightView().fanControlPane();
  int row = -1;
  for (int r = 0; r < pane.RowCount(); ++r)
    if (pane.GetCellText(pane.ItemAtRow(r), ThermalManagementView::kNameColumn) == name) row = r;
  ASSERT_GE(row, 0);
  const QString before = fanValue(workspace(), zone, name);
  QWidget* editor = openEditor(pane, row, ThermalManagementView::kValueColumn);
  ASSERT_NO_FATAL_FAILURE(typeOver(editor, QStringLiteral("999")));

  ASSERT_NO_FATAL_FAILURE(saveRefused(pane, editor, QStringLiteral("-125"), QStringLiteral("125")));

  // From here on any box is one too many: it is counted and closed.
  QStringList boxesAfter;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&boxesAfter] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    boxesAfter << (box ? box->text() : modal->objectName());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->hide();
  });
  watch.start();
  pressKeys(QStringLiteral("Escape"));
  EXPECT_TRUE(waitFor([&pane] { return pane.View()->ActiveEditor() == nullptr; }, "the editor to close"));
  settle();
  EXPECT_EQ(boxesAfter, QStringList());
  EXPECT_EQ(fanValue(workspace(), zone, name), before);
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(row), ThermalManagementView::kValueColumn), before);
  EXPECT_FALSE(app->document()->isModified());
  // The next key is the window's: Ctrl+W closes the workspace, asking nothing.
  closeWithCtrlW();
  EXPECT_EQ(boxesAfter, QStringList());
  EXPECT_EQ(fanValue(ReopenedWorkspace(path).workspace(), zone, name), before);
}

TEST_F(XcbEditsTest, AChoicePickedWithUpIsStoredInItsGroupWhenAnotherGroupIsClicked) {
  const QString path = savedWorkspace("setup", Release::Plain, SUB_SYS_MASK_CMOS);
  ASSERT_NO_FATAL_FAILURE(startOn(path));
  const std::vector<QTreeWidgetItem*> groups = setupGroups();
  ASSERT_GE(groups.size(), 2u) << "the release needs two setup groups with choices";
  clickTreeItem(groups[0]);
  CMOSListView& pane = setupPane();
  CComPtr<ISettingNode> setting = pane.SettingOf(pane.ItemAtRow(0));
  ASSERT_TRUE(setting);
  const std::vector<CComPtr<IChoiceNode>> choices = choicesOf(*setting);
  const QString before = currentChoiceName(*setting);
  int current = 0;
  for (int i = 0; i < static_cast<int>(choices.size()); ++i)
    if (textOf(choices[i].p, &IChoiceNode::get_Name) == before) current = i;
  // Up picks the choice above; from the first one Down picks the next.
  const bool up = current > 0;
  const QString picked = textOf(choices[up ? current - 1 : current + 1].p, &IChoiceNode::get_Name);

  auto* combo = qobject_cast<QComboBox*>(openEditor(pane, 0, CMOSListView::kValueColumn));
  ASSERT_NE(combo, nullptr);
  pressKeys(up ? QStringLiteral("Up") : QStringLiteral("Down"));
  ASSERT_TRUE(waitFor([combo, &picked] { return combo->currentText().startsWith(picked); },
                      "the list to show the picked choice"));

  clickTreeItem(groups[1]);
  EXPECT_EQ(currentChoiceName(*setting), picked);
  EXPECT_TRUE(app->document()->isModified());
  // Back on the first group its row shows the stored choice.
  clickTreeItem(groups[0]);
  EXPECT_TRUE(pane.GetCellText(pane.ItemAtRow(0), CMOSListView::kValueColumn).startsWith(picked));
}

TEST_F(XcbEditsTest, AFanValueIsStoredInItsFanWhenAnotherFanIsClicked) {
  const QString path = savedWorkspace("fans", Release::FanControl, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL);
  ASSERT_NO_FATAL_FAILURE(startOn(path));
  clickTreeItem(fanItem(QStringLiteral("Fan D")));
  ThermalManagementView& pane = *rightView().fanControlPane();
  QWidget* editor = openEditor(pane, kDutyLowRow, ThermalManagementView::kValueColumn);
  ASSERT_NO_FATAL_FAILURE(typeOver(editor, QStringLiteral("42")));

  clickTreeItem(fanItem(QStringLiteral("Fan G")));
  EXPECT_EQ(fanValue(workspace(), QStringLiteral("Fan D"), QStringLiteral("DutyLow (%)")),
            QStringLiteral("42"));
  EXPECT_EQ(fanValue(workspace(), QStringLiteral("Fan G"), QStringLiteral("DutyLow (%)")),
            QStringLiteral("0"));
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(kDutyLowRow), ThermalManagementView::kValueColumn),
            QStringLiteral("0"));
  EXPECT_TRUE(app->document()->isModified());
  clickTreeItem(fanItem(QStringLiteral("Fan D")));
  EXPECT_EQ(pane.GetCellText(pane.ItemAtRow(kDutyLowRow), ThermalManagementView::kValueColumn),
            QStringLiteral("42"));
}

}  // namespace
}  // namespace gui_test
