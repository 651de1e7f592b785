#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "AppHarness.h"
#include "ServerDecorator.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/ChildFrame.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"
#include "gui/tree/WorkspaceTreeView.h"
#include "gui/tree/Wrappers.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

struct Item {
  QString name;
  int children;
  int depth;
};

void depthFirst(const QTreeWidgetItem* item, std::vector<Item>& items, int depth = 0) {
  items.push_back({item->text(0), item->childCount(), depth});
  for (int i = 0; i < item->childCount(); ++i) depthFirst(item->child(i), items, depth + 1);
}

struct CutCase {
  const char* name;
  bool emptyList;
};

class CutBranchTest : public AppFixture, public ::testing::WithParamInterface<CutCase> {
 protected:
  QTreeWidget& newTree() {
    newFrom(release(Release::Plain), SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
    EXPECT_TRUE(app->fileNew());
    return *qobject_cast<QTreeWidget*>(app->childFrame()->treeView());
  }
  static std::vector<Item> setupBranch(const QTreeWidget& tree) {
    std::vector<Item> items;
    depthFirst(tree.topLevelItem(0)->child(0), items);
    return items;
  }
};

// Kept as the tree has always built it: the group that reports children but
// hands out none ends the setup branch, while the other branches are built.
TEST_P(CutBranchTest, AGroupWithChildrenButNoChildListEndsTheSetupBranch) {
  ASSERT_TRUE(start());
  const std::vector<Item> full = setupBranch(newTree());
  // The first group below the root group that has groups of its own.
  const auto cut =
      std::find_if(full.begin() + 1, full.end(), [](const Item& item) { return item.children > 0; });
  ASSERT_NE(cut, full.end()) << "the release needs a nested setup group";
  ASSERT_TRUE(std::any_of(cut + 1, full.end(), [&](const Item& item) { return item.depth <= cut->depth; }))
      << "the release needs a group after the cut one's branch";
  app->document()->setModified(false);
  app->mainWindow()->action(ID_FILE_CLOSE)->trigger();
  ASSERT_EQ(app->document(), nullptr);

  app->useServer(
      decorateServer(app->server(), ServerFaults{S_OK, cut->name, GetParam().emptyList, {}, S_OK}));
  QTreeWidget& tree = newTree();
  // Everything up to the cut group stays; its groups and all after it are missing.
  const std::vector<Item> expected(full.begin(), cut + 1);
  const std::vector<Item> shown = setupBranch(tree);
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].name, expected[i].name) << i;
  EXPECT_EQ(shown.back().children, 0);
  QTreeWidgetItem* mySystem = tree.topLevelItem(0);
  ASSERT_EQ(mySystem->childCount(), 2);
  EXPECT_EQ(WorkspaceTreeView::wrapperOf(mySystem->child(1))->type, WRAPPER_SMBIOS_MENU_ITEM);
  EXPECT_EQ(tree.currentItem(), mySystem);
  EXPECT_TRUE(app->mainWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Lists, CutBranchTest,
                         ::testing::Values(CutCase{"NoChildList", false}, CutCase{"EmptyChildList", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
