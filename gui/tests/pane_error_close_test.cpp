// A pane that cannot show what the tree chose closes the program after 183
// as a user's close does: the fan-control pane over a group whose settings the
// server cannot hand out.

#include "ErrorCloseTest.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

class PaneErrorCloseTest : public ErrorCloseTest<PaneFixture> {};

TEST_P(PaneErrorCloseTest, AFanControlGroupWithoutSettingsShows183ThenAsksToSaveTheChange) {
  const QString group = QStringLiteral("Fan D");
  ServerFaults faults;
  faults.fanGroupWithoutSettingList = group;
  openChanged(Release::FanControl, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL, faults);
  QTreeWidgetItem* item = treeItemOf(WRAPPER_THERM_MENU_ITEM, [&group](BaseWrapper& wrapper) {
    return textOf(static_cast<WrapperThermMenuItem&>(wrapper).node().p, &IThermGroup::get_Name) == group;
  });
  ASSERT_NE(item, nullptr);
  expectMessageThenQuestion(loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
  tree().setCurrentItem(item);
  expectAnswerHonoured();
}

INSTANTIATE_TEST_SUITE_P(Answers, PaneErrorCloseTest, ::testing::ValuesIn(kSaveAnswers), saveAnswerName);

}  // namespace
}  // namespace gui_test
