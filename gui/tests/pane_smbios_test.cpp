// The SMBIOS pane against the real server: its columns and rows, the edit box
// with its status texts and the cut values, Prompt on and off, and the
// context menu's states and commands.

#include <algorithm>
#include <string>
#include <vector>

#include "SmbiosThermPaneFixture.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/panes/SMBIOSListView.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// Checks the SMBIOS pane by comparing what the workspace's COM list holds with what the pane
// shows, so that a value shown but not stored, or stored but not shown, fails. The base fixture
// starts a workspace and fills the pane; helpers then write the list directly and show the rows
// again, while other steps go through the cell editor, the mouse or the context menu. Tables of
// cases drive the prompt toggle, the cutting of long values and the menu states. An expected
// message box has to be announced to the prompter before the typing that raises it.
const QString kManufacturer = QStringLiteral("System Manufacturer");
const QString kProduct = QStringLiteral("System Product Name");

// One row number serves as index into both the COM list and the pane, so the helpers rely on the
// two having the same order.
class SmbiosPaneTest : public SmbiosThermPaneFixture {
 protected:
  void SetUp() override {
    SmbiosThermPaneFixture::SetUp();
    // The workspace must exist before the pane is filled from it. A fatal failure in SetUp makes
    // GoogleTest skip the test body, so no test runs on an empty pane.
    startWorkspace();
    pane = makePane<SMBIOSListView>();
    ASSERT_TRUE(pane->ShowStrings(nullptr));
  }

  // The workspace's strings in list order.
  std::vector<CComPtr<ISmbiosNode>> nodes() const {
    CComPtr<ISmbiosList> list;
    EXPECT_EQ(workspace()->get_SmbiosList(&list), S_OK);
    std::vector<CComPtr<ISmbiosNode>> all;
    CComPtr<ISmbiosNode> node;
    list->GetFirst(&node);
    VARIANT_BOOL eol = VARIANT_FALSE;
    // The end flag is read after the fetch, so a node that arrives with the flag already set is
    // not added. A null node or a failing get_EOL also ends the walk.
    while (node && SUCCEEDED(list->get_EOL(&eol)) && !eol) {
      all.push_back(node);
      // The vector's copy holds its own reference. The pointer has to be empty before its address
      // is passed on, or the old reference would be overwritten without a release; it also stays
      // null if GetNext delivers nothing, which ends the loop.
      node.Release();
      list->GetNext(&node);
    }
    return all;
  }
  QString value(int row) const {
    CComBSTR text;
    // The list is walked anew on each call, so the text is the stored one at this moment. A row
    // out of range throws from at() and fails the test.
    nodes().at(row)->get_Value(&text);
    return toQString(text);
  }
  bool prompt(int row) const {
    VARIANT_BOOL flag = VARIANT_FALSE;
    nodes().at(row)->get_Prompt(&flag);
    // VARIANT_TRUE is -1, not 1, so the flag is compared with VARIANT_FALSE.
    return flag != VARIANT_FALSE;
  }
  // Puts the string's state into the model and shows the rows again.
  void setString(int row, bool isPrompt, const QString& text) {
    // Prompt goes in before the value because the permitted length depends on it: row 0 keeps 31
    // characters as a plain value, while a prompt on row 1 keeps 69. A failing ASSERT leaves only
    // this helper, and the calling test goes on.
    ASSERT_TRUE(SUCCEEDED(nodes().at(row)->put_Prompt(isPrompt ? VARIANT_TRUE : VARIANT_FALSE)));
    ASSERT_TRUE(SUCCEEDED(nodes().at(row)->put_Value(toBstr(text))));
    ASSERT_TRUE(pane->ShowStrings(nullptr));
  }
  QString cell(int row, int column = SMBIOSListView::kValueColumn) const {
    return pane->GetCellText(pane->ItemAtRow(row), column);
  }
  int promptImage(int row) const {
    const TreeCell* c = pane->ItemAtRow(row)->Cell(SMBIOSListView::kPromptColumn);
    // A missing cell gives -1, which is no image index, so the comparison fails instead of
    // dereferencing null.
    return c ? c->image : -1;
  }

  SMBIOSListView* pane = nullptr;
};

TEST_F(SmbiosPaneTest, ColumnsAreThePanesOwnWithThePromptSignInTheHeader) {
  ASSERT_EQ(pane->ColumnCount(), 4);
  // Column 0 has no width, so the user sees only columns 1 to 3.
  const int widths[] = {0, 26, 180, 180};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(pane->GetColumnWidth(column), widths[column]) << column;
  const QAbstractItemModel* model = pane->View()->model();
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Item"));
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Value"));
  // Masking before comparing demands that all the listed bits are set but tolerates others. With
  // 0x28 below, a style of 0x29 passes and 0x20 fails.
  EXPECT_EQ(pane->GetExtendedStyle() & 0x2A380000u, 0x2A380000u);
  EXPECT_EQ(pane->GetTreeStyle() & 0x28u, 0x28u);
  // Two row images (blank, prompt sign) and one header image; their mask colour is see-through.
  EXPECT_EQ(pane->rowImages().Count(), 2);
  EXPECT_EQ(pane->headerImages().Count(), 1);
  const QImage blank = pane->rowImages().Image(SMBIOSListView::kBlankImage).toImage();
  EXPECT_EQ(qAlpha(blank.pixel(0, 0)), 0);
  const QImage sign = pane->headerImages().Image(0).toImage();
  int opaque = 0;
  // The comparison yields 0 or 1, so this counts pixels that are not fully transparent. The bounds
  // below rule out a nearly empty picture as well as a solid 16 by 16 one, whose count would be
  // 256.
  for (int y = 0; y < sign.height(); ++y)
    for (int x = 0; x < sign.width(); ++x) opaque += qAlpha(sign.pixel(x, y)) != 0;
  EXPECT_GT(opaque, 20);
  EXPECT_LT(opaque, 16 * 16);
}

// The order of the names matters beyond this test, since the others address strings by row number.
// The blank image on each row shows that no string starts out as a prompt.
TEST_F(SmbiosPaneTest, RowsAreTheWorkspacesStringsWithAnEditBoxOnlyOnTheValue) {
  const QStringList names{kManufacturer,
                          kProduct,
                          QStringLiteral("System Version"),
                          QStringLiteral("System Serial Number"),
                          QStringLiteral("Chassis Manufacturer"),
                          QStringLiteral("Chassis Version"),
                          QStringLiteral("Chassis Serial Number"),
                          QStringLiteral("Chassis Asset Tag")};
  ASSERT_EQ(pane->RowCount(), names.size());
  for (int row = 0; row < pane->RowCount(); ++row) {
    HTREEITEM item = pane->ItemAtRow(row);
    EXPECT_EQ(cell(row, SMBIOSListView::kNameColumn), names[row]);
    EXPECT_EQ(cell(row), value(row));
    EXPECT_EQ(promptImage(row), SMBIOSListView::kBlankImage);
    EXPECT_EQ(pane->GetCellEditor(item, SMBIOSListView::kValueColumn), OXET_EDIT);
    EXPECT_EQ(pane->GetCellEditor(item, SMBIOSListView::kNameColumn), OXET_NOEDIT);
    EXPECT_EQ(pane->GetCellEditor(item, SMBIOSListView::kPromptColumn), OXET_NOEDIT);
  }
}

TEST_F(SmbiosPaneTest, TheTipIsTheRowsHelpTextAndNothingBelowTheRows) {
  CComBSTR help;
  nodes().at(1)->get_HelpString(&help);
  // The help text comes from the server and may be empty, in which case the pane is expected to
  // fall back to the general editing hint.
  const QString expected = toQString(help).isEmpty() ? loadString(IDS_DOUBLE_CLICK_TO_EDIT) : toQString(help);
  EXPECT_EQ(pane->GetTipText(cellPoint(*pane, 1, 2)), expected);
  EXPECT_EQ(pane->GetTipText(cellPoint(*pane, 1, 3)), expected);
  EXPECT_EQ(pane->GetTipText(belowRows(*pane)), std::nullopt);
}

// Derives from the general fixture directly, because SmbiosPaneTest's SetUp asserts that there are
// strings to show.
class SmbiosPaneWithoutStringsTest : public SmbiosThermPaneFixture {};

TEST_F(SmbiosPaneWithoutStringsTest, AWorkspaceWithoutStringsShowsNoRowsAndNoBox) {
  ASSERT_TRUE(start());
  newFrom(release(Release::FanControl), SUB_SYS_MASK_ENVCTL);
  ASSERT_TRUE(app->fileNew());
  auto* pane = makePane<SMBIOSListView>();
  EXPECT_FALSE(pane->ShowStrings(nullptr));
  EXPECT_EQ(pane->RowCount(), 0);
  EXPECT_TRUE(pane->BuildContextMenu(QPoint(40, 10)).isEmpty());
}

// Serves both for the state written first and for the state expected afterwards. The marker is
// needed because the real question contains the row's display name, which is read from the pane at
// run time.
struct PromptRow {
  bool prompt;
  const char* value;  // "<enter>" stands for "Enter <display name>"
};

struct PromptCase {
  std::string name;
  std::vector<PromptRow> before;  // rows 0, 1, ... all selected
  std::vector<PromptRow> after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then print the case name instead of raw bytes.
void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kEnter = "<enter>";

enum class PromptVia { Operation, ContextMenu };

// The parameter pairs a case with a route, so each case runs once through the pane's own call and
// once through the menu.
class SmbiosPromptTest : public SmbiosPaneTest,
                         public ::testing::WithParamInterface<std::tuple<PromptCase, PromptVia>> {
 protected:
  // Needs the rows to be shown already, as the name is taken from the cell. For row 0 the marker
  // becomes "Enter System Manufacturer".
  QString expand(int row, const char* text) const {
    return QString::fromUtf8(text) == QString::fromUtf8(kEnter)
               ? formatText(loadString(IDS_ENTER_PROMPT), {cell(row, SMBIOSListView::kNameColumn)})
               : QString::fromUtf8(text);
  }
};

TEST_P(SmbiosPromptTest, PromptTurnsTheSelectionOnOrOffAndKeepsTypedQuestions) {
  const auto& [c, via] = GetParam();
  for (size_t row = 0; row < c.before.size(); ++row)
    setString(static_cast<int>(row), c.before[row].prompt,
              expand(static_cast<int>(row), c.before[row].value));
  // Selecting waits until all rows are written, because each setString shows the rows again and
  // the test should not depend on a selection surviving that.
  for (size_t row = 0; row < c.before.size(); ++row)
    pane->View()->SetRowSelected(static_cast<int>(row), true);
  // Cleared after the preparation, so the check at the end can only be met by the toggle itself.
  app->document()->setModified(false);
  if (via == PromptVia::Operation) {
    pane->TogglePrompt();
  } else {
    const QList<PaneMenuEntry> menu = pane->BuildContextMenu(cellPoint(*pane, 0));
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].command, SMBIOSListView::kPromptCommand);
    // The check mark means that all selected rows are prompts. A mixed selection is therefore
    // unchecked and the command turns every row on; only a checked entry turns them off.
    EXPECT_EQ(menu[0].checked,
              std::all_of(c.before.begin(), c.before.end(), [](auto& r) { return r.prompt; }));
    pane->RunContextCommand(SMBIOSListView::kPromptCommand);
  }
  for (size_t row = 0; row < c.after.size(); ++row) {
    const int r = static_cast<int>(row);
    EXPECT_EQ(prompt(r), c.after[row].prompt) << row;
    EXPECT_EQ(value(r), expand(r, c.after[row].value)) << row;
    EXPECT_EQ(cell(r), value(r)) << row;
    EXPECT_EQ(promptImage(r),
              c.after[row].prompt ? SMBIOSListView::kPromptImage : SMBIOSListView::kBlankImage);
  }
  EXPECT_TRUE(app->document()->isModified());
}

// Turning a prompt off empties the value only when it is exactly the generated question. In the
// last case row 0 is emptied while row 1 keeps "Asked", so the decision is made per row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmbiosPromptTest,
    ::testing::Combine(
        ::testing::Values(
            PromptCase{"EmptyValueBecomesTheEnterQuestion", {{false, ""}}, {{true, kEnter}}},
            PromptCase{"BlankValueBecomesTheEnterQuestion", {{false, "   "}}, {{true, kEnter}}},
            PromptCase{
                "ValueWithTextBecomesTheQuestion", {{false, "Who built it?"}}, {{true, "Who built it?"}}},
            PromptCase{"OffWithTheEnterQuestionEmptiesTheValue", {{true, kEnter}}, {{false, ""}}},
            PromptCase{"OffKeepsAnotherQuestion", {{true, "Who built it?"}}, {{false, "Who built it?"}}},
            PromptCase{"MixedSelectionTurnsAllOn",
                       {{true, "Asked"}, {false, ""}},
                       {{true, "Asked"}, {true, kEnter}}},
            PromptCase{
                "AllPromptsTurnAllOff", {{true, kEnter}, {true, "Asked"}}, {{false, ""}, {false, "Asked"}}}),
        ::testing::Values(PromptVia::Operation, PromptVia::ContextMenu)),
    [](const auto& info) {
      // Test names must be unique within the suite, and both routes share the case name, hence the
      // suffix.
      return std::get<0>(info.param).name +
             (std::get<1>(info.param) == PromptVia::Operation ? "_Operation" : "_ContextMenu");
    });

// An empty selection counts as all prompts, just as std::all_of is true for an empty range.
TEST_F(SmbiosPaneTest, SelectionAllPromptIsTrueWithoutASelection) {
  selectRows(*pane, {});
  EXPECT_TRUE(pane->SelectionAllPrompt());
  selectRows(*pane, {0});
  EXPECT_FALSE(pane->SelectionAllPrompt());
}

TEST_F(SmbiosPaneTest, BeginningAnEditPutsTheProvideTextInTheStatusLine) {
  setString(1, true, QStringLiteral("Asked"));
  ASSERT_TRUE(pane->BeginCellEdit(pane->ItemAtRow(0), SMBIOSListView::kValueColumn));
  EXPECT_EQ(statusText(), QStringLiteral("Provide a string for the System Manufacturer"));
  // The first editor has to be closed before the next edit begins, or the second status text could
  // not be told from leftovers of the first.
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(pane->BeginCellEdit(pane->ItemAtRow(1), SMBIOSListView::kValueColumn));
  EXPECT_EQ(statusText(), QStringLiteral("Provide a string as the prompt for the System Product Name"));
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
}

TEST_F(SmbiosPaneTest, ATypedValueIsStoredShownAndMarksTheDocument) {
  app->document()->setModified(false);
  typeIntoValue(*pane, 2, QStringLiteral("Rev 2"));
  EXPECT_EQ(value(2), QStringLiteral("Rev 2"));
  EXPECT_EQ(cell(2), QStringLiteral("Rev 2"));
  EXPECT_EQ(statusText(), loadString(IDS_DOUBLE_CLICK_TO_EDIT));
  EXPECT_TRUE(app->document()->isModified());
}

TEST_F(SmbiosPaneTest, CancellingStoresNothingButShows152) {
  // A known text that is neither empty nor the typed one shows that cancelling restores the old
  // value rather than clearing it.
  setString(0, false, QStringLiteral("Acme"));
  typeIntoValue(*pane, 0, QStringLiteral("Other"), Qt::Key_Escape);
  EXPECT_EQ(value(0), QStringLiteral("Acme"));
  EXPECT_EQ(cell(0), QStringLiteral("Acme"));
  EXPECT_EQ(statusText(), loadString(IDS_DOUBLE_CLICK_TO_EDIT));
}

// Only cases that get cut belong here, since the test expects a message box for each. Values that
// just fit have tests of their own.
struct CutCase {
  std::string name;
  int row;
  bool prompt;
  int typedLength;
  int storedLength;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class SmbiosCutTest : public SmbiosPaneTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(SmbiosCutTest, ALongValueShows196AndTheCellShowsWhatWasStored) {
  const CutCase& c = GetParam();
  setString(c.row, c.prompt, QString());
  QString typed;
  // The letters run from a to z and start over, so the comparison also proves that the beginning
  // was kept. Of 32 characters the last is 'f'; the 31 stored ones end in 'e'.
  for (int i = 0; i < c.typedLength; ++i) typed += QChar(u'a' + i % 26);
  // Announced first because the box appears while typeIntoValue is still running.
  prompter.expectBox(loadString(IDS_VALUE_TRUNCATED), MB_ICONERROR);
  typeIntoValue(*pane, c.row, typed);
  prompter.verifyAllAsked();
  EXPECT_EQ(value(c.row), typed.left(c.storedLength));
  EXPECT_EQ(cell(c.row), typed.left(c.storedLength));
  EXPECT_TRUE(app->document()->isModified());
}

// The maximum belongs to the string: 30 characters would fit row 0, which takes 31, but row 2
// keeps 23. Prompts keep 69, so 70 loses one character and 71 loses two.
INSTANTIATE_TEST_SUITE_P(Cases, SmbiosCutTest,
                         ::testing::Values(CutCase{"ValueOverItsMaximum", 0, false, 32, 31},
                                           CutCase{"ShorterMaximum", 2, false, 30, 23},
                                           CutCase{"QuestionOf70", 1, true, 70, 69},
                                           CutCase{"QuestionOver70", 1, true, 71, 69}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SmbiosPaneTest, ALineBreakOrNulShows192AndTheCellKeepsTheStoredValue) {
  setString(0, false, QStringLiteral("Acme"));
  // The last text is A, NUL, B. Had it been cut at the NUL, "A" would be stored; the old value
  // staying in place shows that the whole input is refused, unlike an overlong one.
  for (const QString& typed : {QStringLiteral("V1\r\n[Injected]\r\nK=1"), QStringLiteral("A\nB"),
                               QString(QChar(u'A')) + QChar(u'\0') + QChar(u'B')}) {
    SCOPED_TRACE(typed.toStdString());
    prompter.expectBox(loadString(IDS_OPERATION_FAILED), MB_ICONERROR);
    typeIntoValue(*pane, 0, typed);
    prompter.verifyAllAsked();
    EXPECT_EQ(value(0), QStringLiteral("Acme"));
    EXPECT_EQ(cell(0), QStringLiteral("Acme"));
  }
}

TEST_F(SmbiosPaneTest, AValueAtItsMaximumIsStoredWithoutABox) {
  // The counterpart of the 32-character case: one character fewer is stored whole.
  const QString typed(31, u'x');
  typeIntoValue(*pane, 0, typed);
  EXPECT_EQ(value(0), typed);
}

TEST_F(SmbiosPaneTest, AQuestionOf69IsStoredWithoutABox) {
  setString(1, true, QString());
  // The longest prompt that is kept whole; 70 characters are already cut.
  const QString typed(69, u'q');
  typeIntoValue(*pane, 1, typed);
  EXPECT_EQ(value(1), typed);
  EXPECT_EQ(cell(1), typed);
}

TEST_F(SmbiosPaneTest, EditSelectedAndADoubleClickOpenTheValueBox) {
  selectRows(*pane, {3});
  pane->EditSelected();
  ASSERT_NE(pane->View()->ActiveEditor(), nullptr);
  EXPECT_EQ(pane->View()->EditingColumn(), SMBIOSListView::kValueColumn);
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
  // The click lands on column 2, the item name, which has no editor of its own, yet the value
  // column is expected to open.
  QTest::mouseDClick(pane->View()->viewport(), Qt::LeftButton, {}, cellPoint(*pane, 4, 2));
  ASSERT_NE(pane->View()->ActiveEditor(), nullptr);
  EXPECT_EQ(pane->View()->EditingColumn(), SMBIOSListView::kValueColumn);
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
}

struct MenuCase {
  std::string name;
  // Must not be empty, because the test opens the menu on the first of these rows.
  std::vector<int> selected;
  bool editEnabled;
  bool promptChecked;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class SmbiosMenuTest : public SmbiosPaneTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(SmbiosMenuTest, EditValueIsGreyWithTwoRowsAndPromptIsCheckedForPromptsOnly) {
  const MenuCase& c = GetParam();
  // Rows 5 and 6 become prompts and the rest stay plain, which the row numbers in the cases rely
  // on.
  setString(5, true, QStringLiteral("Asked"));
  setString(6, true, QStringLiteral("Asked"));
  for (int row : c.selected) pane->View()->SetRowSelected(row, true);
  const QList<PaneMenuEntry> menu = pane->BuildContextMenu(cellPoint(*pane, c.selected.front()));
  ASSERT_EQ(menu.size(), 2);
  EXPECT_EQ(menu[0].command, SMBIOSListView::kPromptCommand);
  EXPECT_EQ(menu[0].text, QStringLiteral("Prompt"));
  EXPECT_TRUE(menu[0].enabled);
  EXPECT_EQ(menu[0].checked, c.promptChecked);
  EXPECT_EQ(menu[1].command, SMBIOSListView::kEditValueCommand);
  EXPECT_EQ(menu[1].text, QStringLiteral("Edit Value"));
  EXPECT_EQ(menu[1].enabled, c.editEnabled);
}

// Rows 4 and 5 together give both negatives: two rows disable Edit Value, and the plain row 4
// removes the check mark.
INSTANTIATE_TEST_SUITE_P(Cases, SmbiosMenuTest,
                         ::testing::Values(MenuCase{"OnePlainRow", {0}, true, false},
                                           MenuCase{"OnePrompt", {5}, true, true},
                                           MenuCase{"TwoPrompts", {5, 6}, false, true},
                                           MenuCase{"PromptAndPlain", {4, 5}, false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SmbiosPaneTest, NoMenuBelowTheRowsAndEditValueOpensTheClickedRow) {
  EXPECT_TRUE(pane->BuildContextMenu(belowRows(*pane)).isEmpty());
  // The test selects nothing itself, so building the menu is what ties the command to row 6. It
  // therefore has to come before RunContextCommand.
  ASSERT_FALSE(pane->BuildContextMenu(cellPoint(*pane, 6)).isEmpty());
  pane->RunContextCommand(SMBIOSListView::kEditValueCommand);
  ASSERT_NE(pane->View()->ActiveEditor(), nullptr);
  // The editing column alone would not reveal the row, so the editor's centre is tested against
  // the rectangle of row 6.
  EXPECT_TRUE(pane->View()->RowRect(6).contains(pane->View()->ActiveEditor()->geometry().center()));
  QTest::keyClick(pane->View()->ActiveEditor(), Qt::Key_Escape);
  settle();
}

}  // namespace
}  // namespace gui_test
