// The fan-control pane against the real server: rows of a group, the typed
// text rules of the edit box, the choice list, Escape, the warning before
// every edit, and the context menu.

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <string>
#include <vector>

#include "PaneShotsSmbiosFan.h"
#include "SmbiosThermPaneFixture.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/dialogs/WarningDialog.h"
#include "gui/panes/ThermalManagementView.h"
#include "platform/ComVariant.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// Zone B's rows: two ranges and a choice list between them.
constexpr int kTempLow = 0;        // -125 to 125
// The only row whose editor is a combo box; the other rows take typed text.
constexpr int kTempDelta = 1;      // choices
constexpr int kDutyZeroDelta = 2;  // 0 to 15

// The end hook as the control calls it, open to the tests.
class ThermPane : public ThermalManagementView {
 public:
  using ThermalManagementView::OnEndCellEdit;
  using ThermalManagementView::ThermalManagementView;
};

// Every test starts with the pane already showing Zone B of a freshly started workspace. The
// helpers read one row from two sides, the setting in the model and the text in the cell, so a
// test can notice when the two drift apart.
class FanControlPaneTest : public SmbiosThermPaneFixture {
 protected:
  // The base fixture goes first, then the workspace, since findGroup reads the fan-control tree
  // from it. A failed ASSERT here is fatal in SetUp, so GoogleTest skips the test body.
  void SetUp() override {
    SmbiosThermPaneFixture::SetUp();
    startWorkspace();
    pane = makePane<ThermPane>();
    // Detach gives up the reference without releasing it, so the temporary smart pointer does not
    // drop the group when this statement ends.
    group.setNode(findGroup(QStringLiteral("Zone B")).Detach());
    ASSERT_TRUE(pane->ShowGroup(&group));
  }

  // The group of that name anywhere in the workspace's fan-control tree.
  CComPtr<IThermGroup> findGroup(const QString& name) const {
    CComPtr<ITherm> therm;
    EXPECT_TRUE(SUCCEEDED(workspace()->get_Therm(&therm)));
    CComPtr<IThermGroup> root;
    EXPECT_TRUE(SUCCEEDED(therm->get_DataTree(&root)));
    return findIn(root, name);
  }
  // Depth-first search that tests a group before its children, so with duplicate names the one met
  // first wins. Returns null when neither the group nor anything below it has the name.
  static CComPtr<IThermGroup> findIn(IThermGroup* group, const QString& name) {
    CComBSTR text;
    group->get_Name(&text);
    // Turning the raw pointer into the returned CComPtr adds a reference, so the result stays
    // valid after the caller's own list and child pointers are gone.
    if (toQString(text) == name) return group;
    VARIANT_BOOL children = VARIANT_FALSE;
    group->get_HasChildren(&children);
    if (!children) return nullptr;
    CComPtr<IThermGroupList> list;
    group->get_ChildList(&list);
    CComPtr<IThermGroup> child;
    list->GetFirst(&child);
    VARIANT_BOOL eol = VARIANT_FALSE;
    // The walk stops on a null child, on a failed end-of-list query or at the end of the list, so
    // an empty list falls through to the null result.
    while (child && SUCCEEDED(list->get_EOL(&eol)) && !eol) {
      if (CComPtr<IThermGroup> found = findIn(child, name)) return found;
      // GetNext writes straight into the raw pointer, so the old reference has to be dropped first
      // or it would leak.
      child.Release();
      list->GetNext(&child);
    }
    return nullptr;
  }
  CComPtr<IThermSetting> setting(int row) const { return pane->rowWrapper(pane->ItemAtRow(row))->node(); }
  // The model's value as text, read from the setting itself and not from what the pane displays.
  QString value(int row) const {
    CComVariant v;
    setting(row)->get_Value(&v);
    return variantText(v);
  }
  QString cell(int row) const { return pane->GetCellText(pane->ItemAtRow(row), ThermPane::kValueColumn); }
  // Writes to the setting directly, past the pane's editor and its text rules. The group is then
  // shown again so that the cell picks up the new value.
  void putValue(int row, const QString& text) {
    ASSERT_TRUE(SUCCEEDED(setting(row)->put_Value(CComVariant(toBstr(text)))));
    ASSERT_TRUE(pane->ShowGroup(&group));
  }
  // Ends an edit of the row's value cell with this text, as the control's queued end step does.
  void endEdit(int row, const QString& text) {
    // No editor is opened, so a test can hand the pane a text that could not be picked in the
    // combo box.
    pane->OnEndCellEdit(TreeCellEdit{pane->ItemAtRow(row), row, ThermPane::kValueColumn, text});
  }

  ThermPane* pane = nullptr;
  // A member and not a local of SetUp, because ShowGroup is given its address there and again by
  // putValue.
  WrapperThermMenuItem group;
};

TEST_F(FanControlPaneTest, ColumnsAndRowsShowTheGroupsSettings) {
  ASSERT_EQ(pane->ColumnCount(), 4);
  // Column 0 has no width, and the visible text sits in columns 2 and 3, whose headers are checked
  // below.
  const int widths[] = {0, 26, 180, 180};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(pane->GetColumnWidth(column), widths[column]) << column;
  EXPECT_EQ(pane->View()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Item"));
  EXPECT_EQ(pane->View()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Value"));
  const QStringList names{QStringLiteral("TempLow (Celsius)"), QStringLiteral("TempDelta (Celsius)"),
                          QStringLiteral("DutyZeroDelta (Celsius)"), QStringLiteral("TempAllOn (Celsius)")};
  ASSERT_EQ(pane->RowCount(), names.size());
  for (int row = 0; row < pane->RowCount(); ++row) {
    HTREEITEM item = pane->ItemAtRow(row);
    EXPECT_EQ(pane->GetCellText(item, ThermPane::kNameColumn), names[row]);
    EXPECT_EQ(cell(row), value(row));
    // The editor type depends on the setting: a combo box for the one with choices, an edit box
    // for those with a range. The name column never opens an editor.
    EXPECT_EQ(pane->GetCellEditor(item, ThermPane::kValueColumn), row == kTempDelta ? OXET_COMBO : OXET_EDIT);
    EXPECT_EQ(pane->GetCellEditor(item, ThermPane::kNameColumn), OXET_NOEDIT);
  }
  // Only the first three choices are compared, but their order counts; the Escape test for the
  // list relies on "2" being at index 0.
  EXPECT_EQ(pane->ItemAtRow(kTempDelta)->Cell(ThermPane::kValueColumn)->choices.mid(0, 3),
            (QStringList{QStringLiteral("2"), QStringLiteral("2.5"), QStringLiteral("3.33")}));
}

TEST_F(FanControlPaneTest, ABoldedSettingsValueIsDrawnBold) {
  ASSERT_TRUE(SUCCEEDED(setting(kDutyZeroDelta)->put_Bolded(VARIANT_TRUE)));
  // The flag was set on the model behind the pane's back, so the group is shown again before the
  // fonts are read.
  ASSERT_TRUE(pane->ShowGroup(&group));
  EXPECT_TRUE(pane->View()->CellFont(pane->ItemAtRow(kDutyZeroDelta), ThermPane::kValueColumn).bold());
  // Two neighbours are checked for plain type: the same column in another row, and the name cell
  // of the bolded row. Bold must stay on the one value cell.
  EXPECT_FALSE(pane->View()->CellFont(pane->ItemAtRow(kTempLow), ThermPane::kValueColumn).bold());
  EXPECT_FALSE(pane->View()->CellFont(pane->ItemAtRow(kDutyZeroDelta), ThermPane::kNameColumn).bold());
}

// A group with no settings counts as shown, with true and no rows, while a null group gives false.
// Callers can tell the two apart only by the return value.
TEST_F(FanControlPaneTest, AGroupWithoutSettingsShowsAnEmptyPaneAndNoGroupFails) {
  WrapperThermMenuItem zones;
  zones.setNode(findGroup(QStringLiteral("Zones")).Detach());
  EXPECT_TRUE(pane->ShowGroup(&zones));
  EXPECT_EQ(pane->RowCount(), 0);
  EXPECT_FALSE(pane->ShowGroup(nullptr));
}

TEST_F(FanControlPaneTest, TheTipIsTheSettingsDescription) {
  CComBSTR description;
  setting(kDutyZeroDelta)->get_Description(&description);
  EXPECT_EQ(pane->GetTipText(cellPoint(*pane, kDutyZeroDelta, 2)), toQString(description));
  // Outside the rows the answer is no tip at all, not an empty one.
  EXPECT_EQ(pane->GetTipText(belowRows(*pane)), std::nullopt);
}

// One typed text and its outcome. For a refused text, stored is the starting "7". The limits are
// filled in only for refused texts, since they serve just to build the expected message.
struct TypedCase {
  std::string name;
  int row;
  QString typed;
  bool accepted;
  QString stored;  // the model's value afterwards (and the cell's)
  QString minimum, maximum;
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages in place
// of the raw bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class FanControlTypedTest : public FanControlPaneTest, public ::testing::WithParamInterface<TypedCase> {};

// Example: "16" in the 0 to 15 row brings the message with 0 and 15, leaves 7 in model and cell,
// and leaves the document unmodified. "15" is stored without a message and marks the document
// modified.
TEST_P(FanControlTypedTest, TypedTextIsStoredOrRefusedWith149) {
  const TypedCase& c = GetParam();
  // 7 lies inside both ranges used by the cases and is the result of no accepted case, so it shows
  // clearly whether the old value survived.
  putValue(c.row, QStringLiteral("7"));
  // Cleared after the starting value is written, so that the flag checked below speaks only of the
  // typed text.
  app->document()->setModified(false);
  if (!c.accepted)
    prompter.expectBox(formatText(loadString(IDS_INTEGER_BETWEEN), {c.minimum, c.maximum}), MB_ICONERROR);
  // The expected box has to be registered before this, because the refusal comes up while the text
  // is being entered.
  typeIntoValue(*pane, c.row, c.typed);
  prompter.verifyAllAsked();
  EXPECT_EQ(value(c.row), c.stored);
  EXPECT_EQ(cell(c.row), c.stored);
  EXPECT_EQ(app->document()->isModified(), c.accepted);
  if (c.accepted) {
    // A stored value brings back the general hint in place of the range shown during the edit.
    EXPECT_EQ(statusText(), loadString(IDS_DOUBLE_CLICK_TO_EDIT));
  }
}

// The number is judged by its value and stored in plain form: "1e1" becomes 10 and "-1E2" becomes
// -100, while "2e2" is 200 and exceeds 125. Separators, currency signs, a leading plus and
// trailing characters are refused whatever the number. The case names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FanControlTypedTest,
    ::testing::Values(TypedCase{"MinusZeroStoresZero", kTempLow, "-0", true, "0", {}, {}},
                      TypedCase{"ThousandsSeparator", kTempLow, "1,000", false, "7", "-125", "125"},
                      TypedCase{"DollarSign", kTempLow, "$5", false, "7", "-125", "125"},
                      TypedCase{"PlusSign", kTempLow, "+5", false, "7", "-125", "125"},
                      TypedCase{"Ampersand", kTempLow, "5&", false, "7", "-125", "125"},
                      TypedCase{"TrailingMinus", kTempLow, "5-", false, "7", "-125", "125"},
                      TypedCase{"NegativeInRange", kTempLow, "-5", true, "-5", {}, {}},
                      TypedCase{"NegativeBelowMinimum", kDutyZeroDelta, "-5", false, "7", "0", "15"},
                      TypedCase{"OverMaximum", kDutyZeroDelta, "16", false, "7", "0", "15"},
                      TypedCase{"Letters", kDutyZeroDelta, "abc", false, "7", "0", "15"},
                      TypedCase{"Fraction", kDutyZeroDelta, "2.5", false, "7", "0", "15"},
                      TypedCase{"Empty", kDutyZeroDelta, "", false, "7", "0", "15"},
                      TypedCase{"InRange", kDutyZeroDelta, "15", true, "15", {}, {}},
                      TypedCase{"ExponentFormStoresThePlainNumber", kTempLow, "1e1", true, "10", {}, {}},
                      TypedCase{"NegativeExponentForm", kTempLow, "-1E2", true, "-100", {}, {}},
                      TypedCase{"ExponentFormOverMaximum", kTempLow, "2e2", false, "7", "-125", "125"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FanControlPaneTest, BeginningAnEditPutsTheRangeOrTheListHintInTheStatusLine) {
  ASSERT_TRUE(pane->BeginCellEdit(pane->ItemAtRow(kDutyZeroDelta), ThermPane::kValueColumn));
  EXPECT_EQ(statusText(), QStringLiteral("Enter an integer value between 0 and 15"));
  // The first editor is closed and its end step allowed to run before the second edit begins.
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(pane->BeginCellEdit(pane->ItemAtRow(kTempDelta), ThermPane::kValueColumn));
  EXPECT_EQ(statusText(), loadString(IDS_SELECT_FROM_LIST));
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
}

TEST_F(FanControlPaneTest, EscapeInTheEditBoxLeavesValueCellAndStatusLine) {
  putValue(kTempLow, QStringLiteral("3"));
  typeIntoValue(*pane, kTempLow, QStringLiteral("9"), Qt::Key_Escape);
  EXPECT_EQ(value(kTempLow), QStringLiteral("3"));
  EXPECT_EQ(cell(kTempLow), QStringLiteral("3"));
  // After Escape the range hint of the abandoned edit stays, unlike after an accepted value, where
  // the general hint returns.
  EXPECT_EQ(statusText(), QStringLiteral("Enter an integer value between -125 and 125"));
}

TEST_F(FanControlPaneTest, AChoiceFromTheListIsStoredAndEscapeChangesNothing) {
  ASSERT_TRUE(pane->BeginCellEdit(pane->ItemAtRow(kTempDelta), ThermPane::kValueColumn));
  auto* combo = qobject_cast<QComboBox*>(pane->View()->ActiveEditor());
  ASSERT_NE(combo, nullptr);
  // An entry missing from the list would give index -1 and clear the selection, which the value
  // check below would then catch.
  combo->setCurrentIndex(combo->findText(QStringLiteral("10")));
  QTest::keyClick(combo, Qt::Key_Return);
  settle();
  EXPECT_EQ(value(kTempDelta), QStringLiteral("10"));
  EXPECT_EQ(cell(kTempDelta), QStringLiteral("10"));

  ASSERT_TRUE(pane->BeginCellEdit(pane->ItemAtRow(kTempDelta), ThermPane::kValueColumn));
  combo = qobject_cast<QComboBox*>(pane->View()->ActiveEditor());
  ASSERT_NE(combo, nullptr);
  // Index 0 is "2", which differs from the stored 10, so an Escape that stored the highlighted
  // choice would be noticed.
  combo->setCurrentIndex(0);
  QTest::keyClick(combo, Qt::Key_Escape);
  settle();
  EXPECT_EQ(value(kTempDelta), QStringLiteral("10"));
  EXPECT_EQ(cell(kTempDelta), QStringLiteral("10"));
}

TEST_F(FanControlPaneTest, ARefusedChoiceShowsNothingAndChangesNothing) {
  const QString before = value(kTempDelta);
  // Passed through the end hook directly, since 7.5 is meant to be a value the list does not
  // accept.
  endEdit(kTempDelta, QStringLiteral("7.5"));
  EXPECT_EQ(value(kTempDelta), before);
  EXPECT_EQ(cell(kTempDelta), before);
}

TEST_F(FanControlPaneTest, TheWarningComesBeforeEveryEditWhileWarnThermalIsOn) {
  app->settings().warnThermal = 1;
  int warnings = 0;
  // Registers the handler for one warning, so it is called once before each edit that should warn.
  // The handler runs after this lambda has returned; tick is therefore captured by value, and
  // warnings refers to a local of the test.
  const auto warning = [this, &warnings](bool tick) {
    dialogs.expectDialog(QStringLiteral("qrn::gui::WarningDialog"), [this, &warnings, tick](QDialog& dialog) {
      ++warnings;
      // Nothing is open yet while the warning shows.
      EXPECT_EQ(pane->View()->ActiveEditor(), nullptr);
      // The check box is found by its object name, which is the control's number written as text.
      auto* box = dialog.findChild<QCheckBox*>(QString::number(WarningDialog::kDoNotShowId));
      EXPECT_NE(box, nullptr);
      if (box && tick) {
        // Each click changes the setting at once, without waiting for the dialog to close. The
        // second click puts it back to 1, so later edits still warn.
        box->click();
        EXPECT_EQ(app->settings().warnThermal, 0);
        box->click();
        EXPECT_EQ(app->settings().warnThermal, 1);
      }
      return static_cast<int>(QDialog::Accepted);
    });
  };
  warning(false);
  // The edit is cancelled, yet its warning counts, because the warning precedes the editor and not
  // the storing.
  typeIntoValue(*pane, kTempLow, QStringLiteral("1"), Qt::Key_Escape);
  warning(true);
  typeIntoValue(*pane, kDutyZeroDelta, QStringLiteral("2"));
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(value(kDutyZeroDelta), QStringLiteral("2"));

  // Ticked and left ticked: no more warnings.
  dialogs.expectDialog(QStringLiteral("qrn::gui::WarningDialog"), [this](QDialog& dialog) {
    dialog.findChild<QCheckBox*>(QString::number(WarningDialog::kDoNotShowId))->click();
    EXPECT_EQ(app->settings().warnThermal, 0);
    return static_cast<int>(QDialog::Accepted);
  });
  typeIntoValue(*pane, kTempLow, QStringLiteral("4"));
  // The one handler registered above was used up by the edit to 4, so this second edit has to go
  // through with no dialog.
  typeIntoValue(*pane, kTempLow, QStringLiteral("5"));
  dialogs.verifyAllRun();
  EXPECT_EQ(value(kTempLow), QStringLiteral("5"));
}

TEST_F(FanControlPaneTest, TheMenuIsGreyForTwoRowsAbsentBelowTheRowsAndEditsTheClickedRow) {
  EXPECT_TRUE(pane->BuildContextMenu(belowRows(*pane)).isEmpty());
  // With two rows selected the entry is still there but disabled; only a point below the rows
  // gives an empty menu.
  selectRows(*pane, {0, 2});
  QList<PaneMenuEntry> menu = pane->BuildContextMenu(cellPoint(*pane, 2));
  ASSERT_EQ(menu.size(), 1);
  EXPECT_EQ(menu[0].command, ThermPane::kEditValueCommand);
  EXPECT_EQ(menu[0].text, QStringLiteral("Edit Value"));
  EXPECT_FALSE(menu[0].enabled);
  selectRows(*pane, {2});
  menu = pane->BuildContextMenu(cellPoint(*pane, 2));
  ASSERT_EQ(menu.size(), 1);
  EXPECT_TRUE(menu[0].enabled);
  pane->RunContextCommand(ThermPane::kEditValueCommand);
  ASSERT_NE(pane->View()->ActiveEditor(), nullptr);
  // The editor's centre must lie within the row's rectangle, which proves the command opened the
  // clicked row and not some other one.
  EXPECT_TRUE(pane->View()->RowRect(2).contains(pane->View()->ActiveEditor()->geometry().center()));
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
}

TEST_F(FanControlPaneTest, EditSelectedOpensTheFirstSelectedRowsEditor) {
  selectRows(*pane, {3});
  // No point is passed here: the row comes from the selection alone.
  pane->EditSelected();
  ASSERT_NE(pane->View()->ActiveEditor(), nullptr);
  EXPECT_TRUE(pane->View()->RowRect(3).contains(pane->View()->ActiveEditor()->geometry().center()));
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
}

TEST_F(FanControlPaneTest, TheShotsArePicturesOfBothPanesAndTheWarning) {
  const QStringList written = shots::savePaneShotsSmbiosFan(*app, qstr(folder()));
  ASSERT_EQ(written.size(), 3);
  for (const QString& path : written) {
    // QImage is null when the file is absent or cannot be decoded, so this checks more than the
    // returned path.
    const QImage picture(path);
    EXPECT_FALSE(picture.isNull()) << path.toStdString();
    EXPECT_GT(picture.width(), 100);
  }
  // The first string became a prompt on the way.
  CComPtr<ISmbiosList> list;
  ASSERT_EQ(workspace()->get_SmbiosList(&list), S_OK);
  CComPtr<ISmbiosNode> first;
  list->GetFirst(&first);
  VARIANT_BOOL prompt = VARIANT_FALSE;
  // Taking the pictures works on the live workspace, so its effect on the first SMBIOS string can
  // be read back afterwards.
  first->get_Prompt(&prompt);
  EXPECT_TRUE(prompt);
}

}  // namespace
}  // namespace gui_test
