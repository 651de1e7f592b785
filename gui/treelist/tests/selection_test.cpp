#include "gui/treelist/tests/TreeListFixture.h"
TEST_F(TreeListFixture, Smoke) { EXPECT_EQ(ctrl_->RowCount(), 6); }
