/*
 * Puts the modules pane over a saved workspace made by the server and checks its rows, menus, tips
 * and the status pane's text against the model. Tests that need a filled pane start with open(),
 * change something through choose() or directly through the server's interfaces, then read both
 * the pane and the model. A change that goes past the pane shows only after ShowModules runs
 * again. Message boxes and dialogs are scripted: the expectation is queued on prompter or dialogs
 * before the command that raises it, and verified afterwards. The wording of the space text and of
 * the question is also tested directly, without an application.
 */
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "AppHarness.h"
#include "LogoEditorFixture.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"
#include "gui/logo/LogoEditorLauncher.h"
#include "gui/logo/SplashDlg.h"
#include "gui/panes/FlexListView.h"
#include "gui/panes/FlexPaneTexts.h"
#include "gui/treelist/TreeItem.h"
#include "gui/treelist/TreeListView.h"
#include "platform/StreamIo.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/builders/ModulePaneReleases.h"
#include "tools/PaneShotsModules.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// 64 << 10 is 65536 bytes, enough for the pictures the tests put into the logo module.
constexpr int kRoomy = 64 << 10;
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

// The modules pane on its own, over a workspace of the modules component made
// from the pane's release through the real server and engine.
class ModulesPaneTest : public AppFixture {
 protected:
  // The pane was built from *app, so it is destroyed first, while the application still exists.
  void TearDown() override {
    pane.reset();
    AppFixture::TearDown();
  }

  // spaceLeft is written into the release itself, so it must be chosen before the workspace is
  // made; get_SizeRemaining then reports it in bytes.
  FlexListView& open(int spaceLeft = kRoomy) {
    EXPECT_TRUE(start());
    newFrom(qstr(writeModulesPaneRelease(folder() / "pane", spaceLeft)), SUB_SYS_MASK_FLEX);
    EXPECT_TRUE(app->fileNew());
    // Saved, so that what the pane changes shows as a change.
    EXPECT_TRUE(app->document()->onSaveDocument(qstr(folder() / "pane.qrw")));
    // Two separate flags, the server's for the modules and the document's own. Tests read both
    // later as proof of a change, so both have to start clear.
    EXPECT_FALSE(flexDirty());
    EXPECT_FALSE(app->document()->isModified());
    pane = std::make_unique<FlexListView>(*app);
    pane->Create(CTreeListCtrl::WS_TABSTOP | 0x42D, QRect(0, 0, 640, 400), nullptr, 130, 0x8100000);
    // The columns come after Create and before ShowModules, which fills the cells in them.
    pane->SetupColumns();
    pane->show();
    EXPECT_TRUE(pane->ShowModules(nullptr));
    return *pane;
  }

  // Asks the current document on each call, so after another file is opened this and the helpers
  // built on it read the new workspace.
  CComPtr<IFlex> flex() const {
    CComPtr<IFlex> flex;
    EXPECT_EQ(app->document()->workspace()->get_Flex(&flex), S_OK);
    return flex;
  }
  // Finds a module by its short description, the text the pane shows in column 2. An unknown name
  // fails the test and gives a null pointer, so callers that go straight on to a method need a
  // name that exists.
  CComPtr<IFlexModule> module(const QString& name) const {
    CComPtr<IFlexModuleList> list;
    EXPECT_EQ(flex()->get_OptionalModuleList(&list), S_OK);
    CComPtr<IFlexModule> each;
    // CComPtr's & wants an empty pointer: an old reference would be overwritten without being
    // released. So each is released before GetNext fills it, and the loop ends when it stays null.
    for (list->GetFirst(&each); each; each.Release(), list->GetNext(&each)) {
      CComBSTR text;
      each->get_ShortDescription(&text);
      if (toQString(text) == name) return each;
    }
    ADD_FAILURE() << "no module " << name.toStdString();
    return {};
  }
  // Reads the model, not the check mark, so that a test can compare the two.
  bool inUpdate(const QString& name) const {
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(module(name)->get_InUpdate(&value), S_OK);
    return value != VARIANT_FALSE;
  }
  bool flexDirty() const {
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(flex()->get_IsDirty(&value), S_OK);
    return value != VARIANT_FALSE;
  }
  // The boot logo takes a picture, as the logo editor gives it one; the rows are shown again.
  LONG givePicture() {
    const std::vector<std::uint8_t> bmp = fixture::logoBmp(fixture::kPaneLogoWidth, fixture::kPaneLogoHeight);
    const std::filesystem::path file = folder() / "logo.bmp";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before SetImage is given its path.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // CComQIPtr asks the module for the logo interface and stays null if it has none, hence the
    // check before SetImage.
    CComQIPtr<IFlexLogoModule> logo(module("Boot Logo"));
    EXPECT_TRUE(logo);
    if (logo) {
      EXPECT_EQ(logo->SetImage(toBstr(qstr(file)), fixture::kPaneLogoWidth, fixture::kPaneLogoHeight), S_OK);
    }
    EXPECT_TRUE(pane->ShowModules(nullptr));
    // The length of the whole file in bytes, which is exactly the space that removing the picture
    // must give back.
    return static_cast<LONG>(bmp.size());
  }
  // The value is signed: a release can be built with less than nothing left, as the -1023 case
  // does.
  LONG sizeRemaining() const {
    LONG value = 0;
    EXPECT_EQ(flex()->get_SizeRemaining(&value), S_OK);
    return value;
  }

  // Searches column 2 afresh on each call, so tests ask again after a change instead of keeping an
  // item. A missing name fails the test and gives null, which cellImage accepts.
  HTREEITEM row(const QString& name) const {
    for (int r = 0; r < pane->RowCount(); ++r)
      if (pane->GetCellText(pane->ItemAtRow(r), 2) == name) return pane->ItemAtRow(r);
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
  }
  std::vector<QString> rowNames() const {
    std::vector<QString> names;
    for (int r = 0; r < pane->RowCount(); ++r) names.push_back(pane->GetCellText(pane->ItemAtRow(r), 2));
    return names;
  }
  // -2 stands for a missing item or cell. It differs from the images the tests expect, 0 and 1, so
  // a missing row can't pass for a blank one.
  static int cellImage(HTREEITEM item, int column) {
    const TreeCell* cell = item ? item->Cell(column) : nullptr;
    return cell ? cell->image : -2;
  }
  // Where a right click on the row's module cell lands, in the rows' viewport.
  QPoint pointOf(const QString& name) const {
    // GetItemRect answers in the pane's coordinates, while menus and tips are asked for in those
    // of the viewport inside it, so the centre is mapped across.
    const QRect rect = pane->GetItemRect(row(name), 2);
    return pane->View()->viewport()->mapFrom(pane.get(), rect.center());
  }
  QList<PaneMenuEntry> menuOf(const QString& name) { return pane->BuildContextMenu(pointOf(name)); }
  // Builds the row's menu and runs one of its entries, as choosing it does.
  void choose(const QString& name, int command) {
    // RunContextCommand is given no row. The row reaches the pane only through the point the menu
    // is built at, so this call is needed although its result is dropped.
    menuOf(name);
    pane->RunContextCommand(command);
  }

  QLabel& statusPane() const { return *app->mainWindow()->statusPane(); }

  // Null until open() or the test itself creates it; the row and menu helpers use it unchecked.
  std::unique_ptr<FlexListView> pane;
};

TEST_F(ModulesPaneTest, ColumnsAndOneRowPerDisplayableModule) {
  FlexListView& view = open();
  ASSERT_EQ(view.ColumnCount(), 4);
  const int widths[] = {0, 26, 180, 180};
  const char* titles[] = {"", "", "Module", "Status"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(view.GetColumnWidth(column), widths[column]) << column;
    EXPECT_EQ(view.View()->model()->headerData(column, Qt::Horizontal).toString(), QString(titles[column]))
        << column;
  }
  // Masked on both sides: these bits must all be set, and others may be set as well.
  EXPECT_EQ(view.GetExtendedStyle() & 0x2A380000u, 0x2A380000u);
  EXPECT_EQ(view.GetTreeStyle() & 0x28u, 0x28u);
  // The server's order; Platform Security is locked and not the builder's to change: no row.
  std::vector<QString> expected;
  CComPtr<IFlexModuleList> list;
  ASSERT_EQ(flex()->get_OptionalModuleList(&list), S_OK);
  CComPtr<IFlexModule> each;
  for (list->GetFirst(&each); each; each.Release(), list->GetNext(&each)) {
    CComBSTR name;
    each->get_ShortDescription(&name);
    if (toQString(name) != QStringLiteral("Platform Security")) expected.push_back(toQString(name));
  }
  // The fixed count keeps the comparison below from passing on two empty lists.
  EXPECT_EQ(expected.size(), 9u);
  EXPECT_EQ(rowNames(), expected);
}

// What one row shows: the image in column 1 and the text in column 3.
struct RowCase {
  const char* module;
  int image;  // 0 check mark, 1 blank
  const char* status;
};

TEST_F(ModulesPaneTest, CheckMarkForModulesInTheImageAndRequiredForLockedOnes) {
  open();
  const RowCase cases[] = {{"Boot Logo", 0, ""},     {"Francais", 1, ""},
                           {"English", 0, ""},       {"Network Boot", 1, ""},
                           {"Network Stack", 1, ""}, {"Recovery Loader", 0, "Required"}};
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.module);
    HTREEITEM item = row(c.module);
    EXPECT_EQ(cellImage(item, 1), c.image);
    EXPECT_EQ(pane->GetCellText(item, 3), QString(c.status));
    for (int column = 1; column <= 3; ++column) EXPECT_EQ(pane->GetCellEditor(item, column), OXET_NOEDIT);
    // The cell's font is an optional override that stays unset here; the test of a move to another
    // release expects a bold one.
    EXPECT_FALSE(item->Cell(2)->font.has_value()) << "no module needs review in a new workspace";
  }
}

// text is only the part after the fixed label, which the tests put in front. The pane's test and
// the plain test of the helper share this type.
struct SpaceCase {
  int spaceLeft;
  const char* text;
  QColor color;
};

// The space left is fixed when the release is written, so each case opens a workspace of its own.
class ModulesPaneSpaceTest : public ModulesPaneTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(ModulesPaneSpaceTest, StatusPaneShowsTheSpaceLeftInItsColour) {
  open(GetParam().spaceLeft);
  EXPECT_EQ(sizeRemaining(), GetParam().spaceLeft);
  EXPECT_EQ(statusPane().text(), QStringLiteral("Total Module Space Remaining:   ") + GetParam().text);
  EXPECT_EQ(statusPane().palette().color(QPalette::WindowText), GetParam().color);
}

INSTANTIATE_TEST_SUITE_P(Releases, ModulesPaneSpaceTest,
                         ::testing::Values(SpaceCase{1023, "1023 Bytes", kBlack},
                                           SpaceCase{1024, "1 KB", kBlack},
                                           SpaceCase{-1023, "-1023 Bytes", kRed},
                                           SpaceCase{-1500, "-1 KB", kRed}));

// The unit changes on the magnitude, not the sign: -1023 stays in bytes and -1024 becomes -1 KB.
// Division drops the fraction, so 2047 / 1024 gives 1 and -2047 / 1024 gives -1, not -2. The last
// case is the smallest 32-bit int, -2147483648, shown as -2097152 KB; its magnitude doesn't fit an
// int, so negating it before comparing would overflow.
TEST(ModulesPaneSpaceText, KilobytesFrom1024OnTruncatedTowardZero) {
  const SpaceCase cases[] = {{0, "0 Bytes", kBlack},
                             {2047, "1 KB", kBlack},
                             {2048, "2 KB", kBlack},
                             {-1, "-1 Bytes", kRed},
                             {-1024, "-1 KB", kRed},
                             {-2047, "-1 KB", kRed},
                             {-2147483647 - 1, "-2097152 KB", kRed}};
  for (const SpaceCase& c : cases) {
    const SpaceRemainingText shown = spaceRemainingText(c.spaceLeft);
    EXPECT_EQ(shown.text, QStringLiteral("Total Module Space Remaining:   ") + c.text) << c.spaceLeft;
    EXPECT_EQ(shown.color, c.color) << c.spaceLeft;
  }
}

// Network Boot needs Network Stack, so adding the first brings in the second, and removing the
// second takes out the first. The two questions cover one direction each.
const QString kAddBoot = QStringLiteral(
    "Adding the \"Network Boot\" module requires the following module to be added:\n\n\tNetwork Stack\n"
    "\nAre you sure you want to continue?");
const QString kRemoveStack = QStringLiteral(
    "Removing the \"Network Stack\" module requires the following module to be removed:\n\n\tNetwork Boot\n"
    "\nAre you sure you want to continue?");

// The two linked modules end up in the same state in each case, so bothInAfter serves for both.
// dirty is expected of the modules' flag and the document's alike.
struct ChangeCase {
  const char* name;
  bool bootInFirst;  // Network Boot (and with it Network Stack) put in beforehand
  const char* clicked;
  QString question;
  int answer;
  bool bothInAfter;
  bool dirty;
};

class ModulesPaneChangeTest : public ModulesPaneTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ModulesPaneChangeTest, OtherModulesThatChangeAreAskedAboutAndNoWritesThemAllBack) {
  const ChangeCase& c = GetParam();
  open();
  if (c.bootInFirst) {
    // Putting in Network Boot brings Network Stack with it. This preparation must not count as a
    // change: RemoveNo still expects both flags to be clear at the end.
    ASSERT_EQ(module("Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
    // The put went past the pane, so the rows are read again before one of them is clicked.
    ASSERT_TRUE(pane->ShowModules(nullptr));
  }
  // Queued first, because the box is raised and answered while choose() is still running.
  prompter.expectBox(c.question, MB_YESNO | MB_ICONQUESTION, c.answer);
  choose(c.clicked, FlexListView::kInBiosFileCommand);
  prompter.verifyAllAsked();
  EXPECT_EQ(inUpdate("Network Boot"), c.bothInAfter);
  EXPECT_EQ(inUpdate("Network Stack"), c.bothInAfter);
  // The rows are read back from the model.
  EXPECT_EQ(cellImage(row("Network Boot"), 1), c.bothInAfter ? 0 : 1);
  EXPECT_EQ(cellImage(row("Network Stack"), 1), c.bothInAfter ? 0 : 1);
  // After No the flags must be as clear as before the click, although modules were switched and
  // written back in between.
  EXPECT_EQ(flexDirty(), c.dirty);
  EXPECT_EQ(app->document()->isModified(), c.dirty);
}

// The last argument names the cases. GoogleTest builds the test names from it, so each name must
// be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Answers, ModulesPaneChangeTest,
    ::testing::Values(ChangeCase{"AddYes", false, "Network Boot", kAddBoot, IDYES, true, true},
                      ChangeCase{"AddNo", false, "Network Boot", kAddBoot, IDNO, false, false},
                      ChangeCase{"RemoveYes", true, "Network Stack", kRemoveStack, IDYES, false, true},
                      ChangeCase{"RemoveNo", true, "Network Stack", kRemoveStack, IDNO, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are whether the clicked module goes in, its name, the others added and the others
// removed. Two empty lists give an empty string, the case where nothing needs asking. Each list
// chooses singular or plural by its own length: B and C give "modules", D alone gives "module".
TEST(ModulesPaneQuestion, ListsAddedThenRemovedWithPluralsAndTabs) {
  EXPECT_EQ(moduleChangeQuestion(true, "A", {}, {}), QString());
  EXPECT_EQ(moduleChangeQuestion(true, "A", {"B", "C"}, {"D"}),
            QStringLiteral("Adding the \"A\" module requires the following modules to be added:\n\n\tB\n\tC\n"
                           "\nand the following module to be removed:\n\n\tD\n"
                           "\nAre you sure you want to continue?"));
  EXPECT_EQ(
      moduleChangeQuestion(false, "A", {}, {"B", "C"}),
      QStringLiteral("Removing the \"A\" module requires the following modules to be removed:\n\n\tB\n\tC\n"
                     "\nAre you sure you want to continue?"));
}

TEST_F(ModulesPaneTest, AChangeOfOneModuleOnlyAsksNothingAndMarksTheModulesChanged) {
  open();
  choose("Francais", FlexListView::kInBiosFileCommand);
  EXPECT_TRUE(prompter.boxTexts().empty());
  EXPECT_TRUE(inUpdate("Francais"));
  EXPECT_EQ(cellImage(row("Francais"), 1), 0);
  EXPECT_TRUE(flexDirty());
  EXPECT_TRUE(app->document()->isModified());
  // The expected text is worked out from the model's figure after the change, so a status pane
  // still showing the old figure would fail if its text differs.
  EXPECT_EQ(statusPane().text(), spaceRemainingText(sizeRemaining()).text);
}

struct MenuCase {
  const char* module;
  std::vector<PaneMenuEntry> entries;
};

// Entries are compared by position, so their order counts too. The sizes are checked first because
// the loop indexes both lists by the expected length.
bool sameEntries(const QList<PaneMenuEntry>& shown, const std::vector<PaneMenuEntry>& expected) {
  if (shown.size() != static_cast<qsizetype>(expected.size())) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PaneMenuEntry& a = shown[static_cast<qsizetype>(i)];
    const PaneMenuEntry& b = expected[i];
    if (a.command != b.command || a.text != b.text || a.enabled != b.enabled || a.checked != b.checked)
      return false;
  }
  return true;
}

// The two states are independent: Recovery Loader is locked into the image, so its entry is grey
// and still checked.
PaneMenuEntry inBios(bool enabled, bool checked) {
  return {FlexListView::kInBiosFileCommand, "In BIOS File", enabled, checked};
}
PaneMenuEntry editModule(bool enabled) {
  return {FlexListView::kEditModuleCommand, "Edit Module", enabled, false};
}
// The space at the end of the text belongs to it; sameEntries compares exactly, so trimming it
// here would fail the tests.
PaneMenuEntry removeGraphics(bool enabled) {
  return {FlexListView::kRemoveGraphicsCommand, "Remove Graphics File ", enabled, false};
}

// Boot Logo alone of these modules has the third entry, which is present but grey until the module
// holds a picture. For the others it is left out rather than greyed.
TEST_F(ModulesPaneTest, MenuStatesFollowTheModuleTypeAndItsPicture) {
  open();
  const MenuCase cases[] = {
      {"Boot Logo", {inBios(true, true), editModule(true), removeGraphics(false)}},
      {"Board Badge", {inBios(true, true), editModule(false)}},
      {"English", {inBios(true, true), editModule(false)}},
      {"Network Boot", {inBios(true, false), editModule(false)}},
      {"Recovery Loader", {inBios(false, true), editModule(false)}},
  };
  for (const MenuCase& c : cases) EXPECT_TRUE(sameEntries(menuOf(c.module), c.entries)) << c.module;
  givePicture();
  EXPECT_TRUE(sameEntries(menuOf("Boot Logo"), {inBios(true, true), editModule(true), removeGraphics(true)}));
  // The point is just above the viewport's bottom edge, so the pane must stay tall enough for its
  // nine rows to end before it.
  EXPECT_TRUE(pane->BuildContextMenu(QPoint(5, pane->View()->viewport()->height() - 2)).isEmpty())
      << "no menu below the rows";
}

TEST_F(ModulesPaneTest, TwoSelectedRowsGreyAllThreeEntriesAndTheyDoNothing) {
  open();
  // TVIS_SELECTED is passed both as the state and as the mask, so only that bit changes and
  // selecting the second row leaves the first selected.
  pane->SetItemState(row("Boot Logo"), TVIS_SELECTED, TVIS_SELECTED);
  pane->SetItemState(row("Francais"), TVIS_SELECTED, TVIS_SELECTED);
  ASSERT_EQ(pane->SelectedCount(), 2);
  EXPECT_TRUE(sameEntries(menuOf("Francais"), {inBios(false, false), editModule(false)}));
  EXPECT_TRUE(
      sameEntries(menuOf("Boot Logo"), {inBios(false, true), editModule(false), removeGraphics(false)}));
  // Calls the command directly although its entry is grey, so the pane has to refuse it by itself.
  // The last menu was built on Boot Logo, which is in the image and must stay there.
  pane->RunContextCommand(FlexListView::kInBiosFileCommand);
  EXPECT_TRUE(inUpdate("Boot Logo"));
  EXPECT_FALSE(flexDirty());
}

TEST_F(ModulesPaneTest, RemoveGraphicsFileTakesThePictureOutAndFreesItsSpace) {
  open();
  const LONG picture = givePicture();
  // Taken with the picture already in, so that the difference afterwards is the picture's size
  // alone.
  const LONG before = sizeRemaining();
  choose("Boot Logo", FlexListView::kRemoveGraphicsCommand);
  // Starts at the value that is not expected, so a getter that reports success without writing
  // would be noticed.
  VARIANT_BOOL userData = VARIANT_TRUE;
  EXPECT_EQ(module("Boot Logo")->get_ContainsUserData(&userData), S_OK);
  EXPECT_EQ(userData, VARIANT_FALSE);
  EXPECT_EQ(sizeRemaining(), before + picture);
  EXPECT_EQ(statusPane().text(), spaceRemainingText(sizeRemaining()).text);
  EXPECT_TRUE(flexDirty());
  EXPECT_TRUE(app->document()->isModified());
  EXPECT_TRUE(
      sameEntries(menuOf("Boot Logo"), {inBios(true, true), editModule(true), removeGraphics(false)}));
}

// Cancelling keeps the pane from neither marking the modules nor marking the document: both flags
// are expected to be set once the editor has run.
TEST_F(ModulesPaneTest, EditModuleCancelledStillMarksTheModulesChanged) {
  open();
  dialogs.expectDialogCancelled(QStringLiteral("qrn::gui::SplashDlg"));
  choose("Boot Logo", FlexListView::kEditModuleCommand);
  dialogs.verifyAllRun();
  EXPECT_TRUE(flexDirty());
  EXPECT_TRUE(app->document()->isModified());
  EXPECT_EQ(pane->RowCount(), 9);
}

// The picture file as the logo module holds it, read from its start.
std::vector<std::uint8_t> pictureBytes(IFlexLogoModule& logo) {
  CComPtr<IStream> stream;
  EXPECT_EQ(logo.GetImage(&stream), S_OK);
  if (!stream) return {};
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  // Seeking to the end yields the length. The second seek is needed because reading starts at the
  // current position, which would otherwise be the end.
  stream->Seek(zero, STREAM_SEEK_END, &end);
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end.QuadPart));
  EXPECT_EQ(readExact(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  return bytes;
}

// Takes the getter as a member pointer, so one helper serves both badge coordinates. -1 is none of
// the expected values and shows up if nothing is written.
LONG valueOf(IFlexLogoModule& logo, HRESULT (IFlexLogoModule::*getter)(LONG*)) {
  LONG value = -1;
  EXPECT_EQ((logo.*getter)(&value), S_OK);
  return value;
}

TEST_F(ModulesPaneTest, EditModuleWritesPictureAndBadgeThatTheSavedWorkspaceKeeps) {
  open();
  // One bit a pixel, so that the whole 640x480 frame fits the module's user data.
  QImage image(640, 480, QImage::Format_Mono);
  // Index 0 is the picture's colour, and fill(0) gives it to the whole frame. At one bit a pixel a
  // row takes 640 / 8 = 80 bytes and the frame 38400, within the 65536 bytes of room.
  image.setColorTable({LogoEditorFixture::kPictureColour.rgb(), qRgb(255, 255, 255)});
  image.fill(0);
  const QString picture = qstr(folder() / "logo.bmp");
  ASSERT_TRUE(image.save(picture, "BMP"));

  // This function runs inside choose(), while the editor is open. The file prompt has to be queued
  // before the open command, and the update comes before Exit so that Exit has nothing left to
  // ask.
  dialogs.expectDialog(QStringLiteral("qrn::gui::SplashDlg"), [&](QDialog& dialog) {
    auto& editor = static_cast<SplashDlg&>(dialog);
    prompter.expectOpenFile(picture);
    LogoEditorFixture::command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
    LogoEditorFixture::command(editor, SplashDlg::ID_BADGE_DISPLAY);
    LogoEditorFixture::command(editor, SplashDlg::ID_BADGE_LOWER_RIGHT);
    // The badge sits flush in the lower right corner: 640 - 130 = 510 and 480 - 124 = 356. The
    // same two numbers are read back from the saved workspace below.
    EXPECT_EQ(LogoEditorFixture::badgeIn(LogoEditorFixture::grab(editor)), QRect(510, 356, 130, 124));
    LogoEditorFixture::command(editor, SplashDlg::ID_FILE_UPDATE_BIOS);
    LogoEditorFixture::command(editor, SplashDlg::ID_FILE_EXIT);
    return dialog.result();
  });
  choose("Boot Logo", FlexListView::kEditModuleCommand);
  dialogs.verifyAllRun();
  EXPECT_TRUE(prompter.boxTexts().empty()) << "nothing asked: the changes were written before Exit";
  EXPECT_TRUE(sameEntries(menuOf("Boot Logo"), {inBios(true, true), editModule(true), removeGraphics(true)}));
  EXPECT_TRUE(app->document()->isModified());

  std::ifstream file(picture.toStdString(), std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(file), {}};
  const QString saved = qstr(folder() / "with-logo.qrw");
  ASSERT_TRUE(app->document()->onSaveDocument(saved));
  // The pane shows the document about to be replaced, so it goes first. From here on only helpers
  // that go through the application can be used, not those that read rows.
  pane.reset();
  ASSERT_TRUE(app->openDocumentFile(saved));
  CComQIPtr<IFlexLogoModule> logo(module("Boot Logo"));
  ASSERT_TRUE(logo);
  EXPECT_EQ(pictureBytes(*logo), written);
  VARIANT_BOOL shown = VARIANT_FALSE;
  EXPECT_EQ(logo->get_DisplayBadge(&shown), S_OK);
  EXPECT_NE(shown, VARIANT_FALSE);
  EXPECT_EQ(valueOf(*logo, &IFlexLogoModule::get_BadgeLocX), 510);
  EXPECT_EQ(valueOf(*logo, &IFlexLogoModule::get_BadgeLocY), 356);
}

// Takes the editor's place without opening a dialog and counts how often it was run.
class RecordingLogoEditor : public ILogoEditorLauncher {
 public:
  int Run(IFlexLogoModule& module, DialogRunner&) override {
    CComBSTR name;
    module.get_ImageName(&name);
    ++runs;
    return 1;
  }
  int runs = 0;
};

TEST_F(ModulesPaneTest, EditModuleRunsTheLauncherTheApplicationHandsIn) {
  open();
  RecordingLogoEditor editor;
  pane->SetLogoEditorLauncher(&editor);
  choose("Boot Logo", FlexListView::kEditModuleCommand);
  EXPECT_EQ(editor.runs, 1);
  EXPECT_TRUE(flexDirty());
  // Grey for every other module: choosing it anyway opens nothing.
  choose("Board Badge", FlexListView::kEditModuleCommand);
  EXPECT_EQ(editor.runs, 1);
  // The editor is a local of this test while the pane lives on until TearDown, so the pointer is
  // taken back before it dangles.
  pane->SetLogoEditorLauncher(nullptr);
}

TEST_F(ModulesPaneTest, TipTextIsTheHoveredModulesLongDescription) {
  open();
  EXPECT_EQ(pane->GetTipText(pointOf("Network Boot")), std::optional<QString>("Network Boot module"));
  EXPECT_EQ(pane->GetTipText(pointOf("Recovery Loader")), std::optional<QString>("Recovery Loader module"));
  // Off the rows there is no tip at all, which is different from an empty text.
  EXPECT_EQ(pane->GetTipText(QPoint(5, pane->View()->viewport()->height() - 2)), std::nullopt);
}

TEST_F(ModulesPaneTest, ModulesThatNeedReviewAfterAMoveAreBold) {
  open();
  const std::filesystem::path next = folder() / "next";
  fixture::writeFlashReleasePair(next, "release", fixture::flashSecondRelease());
  // Passed by address to the update, so the value has to be in a variable set beforehand.
  HRESULT flags = QRN_UPDATE_CARRY_MODULES;
  CComBSTR splash;
  ASSERT_EQ(app->server()->UpdateFlexWorkspace(app->document()->workspace(),
                                               toBstr(qstr(next / "release.qrn")), &flags, &splash),
            S_OK);
  // The update was made on the server, past the pane; without this the loop would compare old rows
  // with the new modules.
  ASSERT_TRUE(pane->ShowModules(nullptr));
  for (int r = 0; r < pane->RowCount(); ++r) {
    HTREEITEM item = pane->ItemAtRow(r);
    VARIANT_BOOL needsReview = VARIANT_FALSE;
    // The expectation is read from the model row by row, so bold is checked both ways: present
    // where it is due and absent elsewhere.
    ASSERT_EQ(flex()->ModuleNeedsReview(module(pane->GetCellText(item, 2)), &needsReview), S_OK);
    const std::optional<QFont>& font = item->Cell(2)->font;
    EXPECT_EQ(font.has_value() && font->bold(), needsReview != VARIANT_FALSE)
        << pane->GetCellText(item, 2).toStdString();
  }
  // The loop would also pass if no module were flagged, so one that must be is checked by name.
  VARIANT_BOOL remoteNeedsReview = VARIANT_FALSE;
  flex()->ModuleNeedsReview(module("Remote Management"), &remoteNeedsReview);
  EXPECT_TRUE(remoteNeedsReview) << "a module new in the release needs review";
}

TEST_F(ModulesPaneTest, WithoutTheModulesComponentThePaneShowsNoRows) {
  ASSERT_TRUE(start());
  newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS);
  ASSERT_TRUE(app->fileNew());
  // Built by hand, since open() makes a workspace with modules and expects ShowModules to succeed.
  pane = std::make_unique<FlexListView>(*app);
  pane->Create(CTreeListCtrl::WS_TABSTOP | 0x42D, QRect(0, 0, 640, 400), nullptr, 130, 0x8100000);
  pane->SetupColumns();
  EXPECT_FALSE(pane->ShowModules(nullptr));
  EXPECT_EQ(pane->RowCount(), 0);
  EXPECT_TRUE(prompter.boxTexts().empty());
}

TEST_F(ModulesPaneTest, ShotsAreWrittenAndLeaveTheWorkspaceAsItWas) {
  open();
  // Noted beforehand because the shots are taken with this same application, one of them showing
  // negative space, and must leave neither value changed.
  const bool dirty = flexDirty();
  const LONG left = sizeRemaining();
  const QString shots = qstr(folder() / "shots");
  const QStringList written = gui_shots::saveModulesPaneShots(*app, shots);
  EXPECT_EQ(written, QStringList({shots + "/modules-space-black.png", shots + "/modules-space-red.png",
                                  shots + "/modules-context-menu.png"}));
  // QImage is null for a file it can't load, so this checks for readable pictures and not just for
  // names.
  for (const QString& file : written) EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
  EXPECT_EQ(flexDirty(), dirty);
  EXPECT_EQ(sizeRemaining(), left);
}

}  // namespace
}  // namespace gui_test
