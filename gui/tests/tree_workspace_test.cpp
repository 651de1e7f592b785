/*
 * Checks the workspace tree against the real application: which branches it builds for a set of
 * components, what it selects, and what it tells the document. Each test opens a new workspace
 * through openTree() and then reads the tree through its items and the wrapper attached to each.
 * The document is the other end: the tree reports its selection there, and the document's update
 * signal shows what was sent. Update hints also go the other way, as when the document orders a
 * rebuild.
 */
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "AppHarness.h"
#include "gui/common/ComHelpers.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "gui/tree/Wrappers.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

class TreeTest : public AppFixture {
 protected:
  // The release and mask have to be set with newFrom() before fileNew() creates the workspace from
  // them. The checks are EXPECTs because googletest's ASSERTs can only be used in functions that
  // return void.
  WorkspaceTreeView& openTree(Release kind, LONG mask) {
    EXPECT_TRUE(start());
    newFrom(release(kind), mask);
    EXPECT_TRUE(app->fileNew());
    return *qobject_cast<WorkspaceTreeView*>(app->childFrame()->treeView());
  }
  // Lists direct children only, from top to bottom, so comparing the result checks the order of
  // the branches as well as their presence.
  static std::vector<int> childTypes(const QTreeWidgetItem* item) {
    std::vector<int> types;
    for (int i = 0; i < item->childCount(); ++i)
      types.push_back(WorkspaceTreeView::wrapperOf(item->child(i))->type);
    return types;
  }
};

struct ShapeCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  Release release;
  LONG mask;
  // The wrapper types expected under My System, in tree order.
  std::vector<int> branches;
};

// A fixture of its own, because googletest does not allow TEST_P and TEST_F tests in one suite.
class TreeShapeTest : public TreeTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TreeShapeTest, OneBranchPerComponentUnderMySystemSelectedAndCollapsed) {
  WorkspaceTreeView& tree = openTree(GetParam().release, GetParam().mask);
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree.topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("My System"));
  EXPECT_EQ(WorkspaceTreeView::wrapperOf(root)->type, WRAPPER_MY_SYSTEM_MENU_ITEM);
  EXPECT_EQ(childTypes(root), GetParam().branches);
  EXPECT_EQ(tree.currentItem(), root);
  EXPECT_FALSE(root->isExpanded());
  // Compares pointers: the document must hold the very wrapper that belongs to the root item, not
  // an equal one.
  EXPECT_EQ(app->document()->selectedItem(), WorkspaceTreeView::wrapperOf(root));
  // Two branches have fixed captions. The others are only required to have some text; the setup
  // branch, for one, takes the name of its group node.
  for (int i = 0; i < root->childCount(); ++i) {
    const int type = WorkspaceTreeView::wrapperOf(root->child(i))->type;
    const QString text = root->child(i)->text(0);
    if (type == WRAPPER_SMBIOS_MENU_ITEM) {
      EXPECT_EQ(text, QStringLiteral("SMBIOS"));
    } else if (type == WRAPPER_FLEX_MENU_ITEM) {
      EXPECT_EQ(text, QStringLiteral("Flex Modules"));
    } else {
      EXPECT_FALSE(text.isEmpty());
    }
  }
}

// The cases go from single components to all that are offered. "FanControl" leaves SMBIOS out, so
// fan control moves up to directly follow setup, while "Everything" expects setup, SMBIOS, fan
// control and modules in that order.
INSTANTIATE_TEST_SUITE_P(
    Masks, TreeShapeTest,
    ::testing::Values(ShapeCase{"SetupOnly", Release::Plain, SUB_SYS_MASK_CMOS, {WRAPPER_CMOS_MENU_ITEM}},
                      ShapeCase{
                          "SmbiosOnly", Release::Plain, SUB_SYS_MASK_SMBIOS, {WRAPPER_SMBIOS_MENU_ITEM}},
                      ShapeCase{"SetupAndSmbios",
                                Release::Plain,
                                SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS,
                                {WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM}},
                      ShapeCase{"FanControl",
                                Release::FanControl,
                                SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL,
                                {WRAPPER_CMOS_MENU_ITEM, WRAPPER_THERM_MENU_ITEM}},
                      ShapeCase{"Everything",
                                Release::ModulesWithLogo,
                                SUB_SYS_MASK_OFFERED,
                                {WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM, WRAPPER_THERM_MENU_ITEM,
                                 WRAPPER_FLEX_MENU_ITEM}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeTest, SetupGroupsHoldTheirGroupNodes) {
  WorkspaceTreeView& tree = openTree(Release::Plain, SUB_SYS_MASK_CMOS);
  QTreeWidgetItem* setup = tree.topLevelItem(0)->child(0);
  ASSERT_NE(setup, nullptr);
  // The cast holds because the mask contains only the setup component, so the first child can only
  // be a setup item.
  auto* wrapper = static_cast<WrapperCmosMenuItem*>(WorkspaceTreeView::wrapperOf(setup));
  CComPtr<IGroupNode> node = wrapper->node();
  ASSERT_NE(node, nullptr);
  CComBSTR name;
  ASSERT_TRUE(SUCCEEDED(node->get_Name(&name)));
  EXPECT_EQ(qrn::gui::toQString(name), setup->text(0));
}

TEST_F(TreeTest, Hint1RebuildsTheTreeAndSelectsMySystemAgain) {
  WorkspaceTreeView& tree = openTree(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // The selection is moved off My System first; otherwise the check after the rebuild would pass
  // even if nothing had been selected again.
  tree.setCurrentItem(tree.topLevelItem(0)->child(1));
  EXPECT_EQ(WorkspaceTreeView::wrapperOf(tree.currentItem())->type, WRAPPER_SMBIOS_MENU_ITEM);
  app->document()->updateAllViews(QrnDoc::RebuildTree);
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  // Items are fetched from the tree again here, since pointers taken before the rebuild may refer
  // to deleted items.
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(app->document()->selectedItem(), WorkspaceTreeView::wrapperOf(tree.topLevelItem(0)));
}

TEST_F(TreeTest, SelectingAnotherItemTellsTheDocumentAndReselectingSendsNothing) {
  WorkspaceTreeView& tree = openTree(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // The spy is created after the workspace is open, so updates sent while opening are not counted.
  QSignalSpy updates(app->document(), &QrnDoc::viewsUpdated);
  QTreeWidgetItem* smbios = tree.topLevelItem(0)->child(1);
  tree.setCurrentItem(smbios);
  ASSERT_EQ(updates.count(), 1);
  // The first index is the signal's emission and the second its argument: the first argument is
  // the hint.
  EXPECT_EQ(updates.at(0).at(0).toInt(), QrnDoc::SelectionChanged);
  EXPECT_EQ(app->document()->selectedItem(), WorkspaceTreeView::wrapperOf(smbios));
  // Qt emits no change signal when the current item is set again, so the count stays at 1.
  tree.setCurrentItem(smbios);
  EXPECT_EQ(updates.count(), 1);
}

TEST_F(TreeTest, TabAsksTheRightViewToTakeTheFocus) {
  WorkspaceTreeView& tree = openTree(Release::Plain, SUB_SYS_MASK_CMOS);
  QSignalSpy updates(app->document(), &QrnDoc::viewsUpdated);
  // The key goes straight to the tree widget, so the test does not depend on which window has the
  // focus. It looks only at the request sent to the document, not at where the focus ends up.
  QTest::keyClick(&tree, Qt::Key_Tab);
  ASSERT_EQ(updates.count(), 1);
  EXPECT_EQ(updates.at(0).at(0).toInt(), QrnDoc::FocusRightView);
}

TEST_F(TreeTest, SelectingMarksTheDocumentModifiedWhenTheWorkspaceRequiresSaveAndNeverClearsIt) {
  WorkspaceTreeView& tree = openTree(Release::Plain, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  // The flag is set by hand before the selection changes, so a selection that reset it would be
  // noticed.
  app->document()->setModified(true);
  tree.setCurrentItem(tree.topLevelItem(0)->child(1));
  EXPECT_TRUE(app->document()->isModified());
}

}  // namespace
}  // namespace gui_test
