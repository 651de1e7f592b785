/*
 * Checks how far the Restore Defaults and Mark Reviewed commands reach, depending on the pane
 * shown and the components loaded. Each test opens a workspace, selects a pane, changes the model
 * through its COM interfaces, runs the command and reads the model back. Restoring from the SMBIOS
 * or system pane resets setup, fan control and modules together, while the setup pane resets setup
 * alone. Marking reviewed clears the flags of every loaded component from any of the panes tried.
 * The restore tests share one helper that records what it changed, so it must run after the
 * workspace is opened and before the results are compared.
 */
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/CommandIds.h"
#include "pane_fixture.h"
#include "platform/ComVariant.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// The parameter is the pane to select. The TEST_F that also uses this class has no parameter and
// must not call GetParam.
class FanOutTest : public PaneFixture, public ::testing::WithParamInterface<int> {
 protected:
  // Moves a setting, a fan-control value and a module away from their defaults.
  void changeEveryComponent() {
    // Takes the first setting that offers a choice other than its default. Settings with only a
    // default choice are passed over, and the outer loop stops once one has been changed.
    for (const CComPtr<ISettingNode>& setting : allSettings()) {
      for (const CComPtr<IChoiceNode>& choice : choicesOf(*setting)) {
        if (isDefault(*choice)) continue;
        ASSERT_TRUE(SUCCEEDED(setting->put_CurrentChoice(choice)));
        changedSetting = setting;
        break;
      }
      if (changedSetting) break;
    }
    ASSERT_TRUE(changedSetting);
    for (const CComPtr<IThermSetting>& setting : allFanSettings()) {
      CComVariant value, minimum, maximum;
      if (FAILED(setting->get_Value(&value)) || FAILED(setting->get_ValueMin(&minimum)) ||
          FAILED(setting->get_ValueMax(&maximum)))
        continue;
      // Goes to the maximum, or to the minimum when the value is already at the maximum: in a
      // range of 0 to 15, 7 becomes 15 and 15 becomes 0. A setting whose limits both equal its
      // value cannot move and is skipped.
      const CComVariant& other = variantText(value) == variantText(maximum) ? minimum : maximum;
      if (variantText(other) == variantText(value) || FAILED(setting->put_Value(other))) continue;
      changedFan = setting;
      // This is the value read before the change, so the helper depends on the workspace still
      // holding its defaults when it is called.
      fanDefault = variantText(value);
      break;
    }
    ASSERT_TRUE(changedFan);
    for (const CComPtr<IFlexModule>& module : allModules()) {
      // The flag isDefault hides the helper function of the same name inside this loop. Only a
      // module that the user may update, that is not locked and that still stands at its default
      // qualifies, so flipping it is sure to move it away.
      VARIANT_BOOL updateable = VARIANT_FALSE, locked = VARIANT_TRUE, in = VARIANT_FALSE,
                   isDefault = VARIANT_FALSE;
      if (FAILED(module->get_UserUpdateable(&updateable)) || !updateable ||
          FAILED(module->get_InUpdateLocked(&locked)) || locked || FAILED(module->get_InUpdate(&in)) ||
          FAILED(module->get_Default(&isDefault)) || (in != VARIANT_FALSE) != (isDefault != VARIANT_FALSE))
        continue;
      if (FAILED(module->put_InUpdate(in ? VARIANT_FALSE : VARIANT_TRUE))) continue;
      changedModule = module;
      // Kept as a plain bool, because any nonzero VARIANT_BOOL counts as true and comparing raw
      // values could mislead.
      moduleDefault = isDefault != VARIANT_FALSE;
      break;
    }
    ASSERT_TRUE(changedModule);
  }

  // A failed call or a missing current choice counts as not default, so it cannot pass for a
  // successful restore.
  bool settingIsDefault() const {
    CComPtr<IChoiceNode> current;
    return SUCCEEDED(changedSetting->get_CurrentChoice(&current)) && current && isDefault(*current);
  }
  QString fanValue() const {
    CComVariant value;
    EXPECT_TRUE(SUCCEEDED(changedFan->get_Value(&value)));
    return variantText(value);
  }

  CComPtr<ISettingNode> changedSetting;
  CComPtr<IThermSetting> changedFan;
  QString fanDefault;
  CComPtr<IFlexModule> changedModule;
  bool moduleDefault = false;
};

TEST_P(FanOutTest, RestoreWithAPaneOfNoComponentRestoresFanControlModulesAndSetup) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  select(GetParam());
  changeEveryComponent();
  // An ASSERT inside the helper returns only from the helper, so the test has to stop itself
  // before it uses pointers that may be null.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(enabled(ID_EDIT_RESTORE_DEFAULTS));
  EXPECT_EQ(window().action(ID_EDIT_RESTORE_DEFAULTS)->text(), QStringLiteral("Restore All &Defaults"));
  run(ID_EDIT_RESTORE_DEFAULTS);
  EXPECT_TRUE(settingIsDefault());
  EXPECT_EQ(fanValue(), fanDefault);
  VARIANT_BOOL in = VARIANT_FALSE;
  // The module's flag is compared with its recorded default, which may be either in or out of the
  // update.
  EXPECT_EQ(flagOf(changedModule->get_InUpdate(&in), in), moduleDefault);
}

INSTANTIATE_TEST_SUITE_P(Panes, FanOutTest,
                         ::testing::Values(WRAPPER_SMBIOS_MENU_ITEM, WRAPPER_MY_SYSTEM_MENU_ITEM),
                         [](const auto& info) {
                           return info.param == WRAPPER_SMBIOS_MENU_ITEM ? std::string("Smbios")
                                                                         : std::string("MySystem");
                         });

TEST_F(FanOutTest, RestoreWithTheSetupPaneShownRestoresOnlySetup) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  selectSetupGroup();
  changeEveryComponent();
  if (HasFatalFailure()) return;
  run(ID_EDIT_RESTORE_DEFAULTS);
  EXPECT_TRUE(settingIsDefault());
  // The fan value has to stay changed, which shows that the command kept to the setup component.
  EXPECT_NE(fanValue(), fanDefault);
}

// A class of its own, so that these tests run over four panes without adding those panes to the
// FanOutTest cases.
class RestoreModifiesTest : public FanOutTest {};

TEST_P(RestoreModifiesTest, TheRestoreCommandOfEveryPaneLeavesTheDocumentModifiedAndExitAsks) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  changeEveryComponent();
  if (HasFatalFailure()) return;
  // Saved with its changes: nothing is left to save until the restore.
  const QString path = qstr(folder() / "changed.qrw");
  // Saving comes after the changes and before the pane is selected. The document must still be
  // unmodified afterwards, so the flag checked later can come only from the restore.
  ASSERT_TRUE(app->document()->onSaveDocument(path));
  app->document()->setPathName(path, false);
  if (GetParam() == WRAPPER_CMOS_MENU_ITEM)
    selectSetupGroup();
  else
    select(GetParam());
  ASSERT_FALSE(app->document()->isModified());
  ASSERT_TRUE(enabled(ID_EDIT_RESTORE_DEFAULTS));
  // Uses the keyboard shortcut, so the key binding is tested along with the command.
  QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(app->document()->isModified());
  // Registered before the window is closed, as the question comes up during close(). Answering
  // Cancel must keep the window open, which the last check confirms.
  prompter.expectBox(QStringLiteral("Save changes to changed.qrw?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                     IDCANCEL);
  window().close();
  prompter.verifyAllAsked();
  EXPECT_TRUE(window().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Panes, RestoreModifiesTest,
                         ::testing::Values(WRAPPER_CMOS_MENU_ITEM, WRAPPER_SMBIOS_MENU_ITEM,
                                           WRAPPER_THERM_MENU_ITEM, WRAPPER_FLEX_MENU_ITEM),
                         [](const auto& info) {
                           switch (info.param) {
                             case WRAPPER_CMOS_MENU_ITEM:
                               return std::string("Setup");
                             case WRAPPER_SMBIOS_MENU_ITEM:
                               return std::string("Smbios");
                             case WRAPPER_THERM_MENU_ITEM:
                               return std::string("FanControl");
                             default:
                               return std::string("Modules");
                           }
                         });

class MarkAllTest : public PaneFixture, public ::testing::WithParamInterface<int> {};

TEST_P(MarkAllTest, MarkAllFromAnyPaneClearsEveryReviewFlag) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_OFFERED);
  if (GetParam() == WRAPPER_CMOS_MENU_ITEM)
    selectSetupGroup();
  else
    select(GetParam());
  // Every setup and fan-control setting is flagged, so one left out by the command would keep its
  // component's flag raised.
  for (const CComPtr<ISettingNode>& setting : allSettings())
    ASSERT_TRUE(SUCCEEDED(setting->put_NeedsReview(VARIANT_TRUE)));
  for (const CComPtr<IThermSetting>& setting : allFanSettings())
    ASSERT_TRUE(SUCCEEDED(setting->put_Bolded(VARIANT_TRUE)));
  ASSERT_TRUE(enabled(ID_EDIT_MARK_REVIEWED));
  run(ID_EDIT_MARK_REVIEWED);

  CComPtr<ICmos> cmos;
  ASSERT_TRUE(SUCCEEDED(workspace()->get_Cmos(&cmos)));
  // Set to true before each query, so a getter that writes nothing does not look like a cleared
  // flag.
  VARIANT_BOOL needs = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(cmos->get_NeedsReview(&needs), needs));
  needs = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(workspace()->get_ThermalNeedsReview(&needs), needs));
  needs = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(flex()->get_NeedsReview(&needs), needs));
  for (const CComPtr<IFlexModule>& module : allModules()) {
    needs = VARIANT_TRUE;
    EXPECT_FALSE(flagOf(flex()->ModuleNeedsReview(module, &needs), needs));
  }
  // With nothing left to review the command itself must be disabled.
  EXPECT_FALSE(enabled(ID_EDIT_MARK_REVIEWED));
}

// No name function is given, so GoogleTest numbers these cases 0 to 4 in the order listed.
INSTANTIATE_TEST_SUITE_P(Panes, MarkAllTest,
                         ::testing::Values(WRAPPER_MY_SYSTEM_MENU_ITEM, WRAPPER_CMOS_MENU_ITEM,
                                           WRAPPER_SMBIOS_MENU_ITEM, WRAPPER_THERM_MENU_ITEM,
                                           WRAPPER_FLEX_MENU_ITEM));

TEST_F(PaneFixture, MarkAllWithoutTheSetupComponentMarksFanControlAndModulesWithoutAMessage) {
  open(Release::ModulesWithLogo, SUB_SYS_MASK_ENVCTL | SUB_SYS_MASK_FLEX);
  select(WRAPPER_THERM_MENU_ITEM);
  for (const CComPtr<IThermSetting>& setting : allFanSettings())
    ASSERT_TRUE(SUCCEEDED(setting->put_Bolded(VARIANT_TRUE)));
  ASSERT_TRUE(enabled(ID_EDIT_MARK_REVIEWED));
  run(ID_EDIT_MARK_REVIEWED);
  VARIANT_BOOL needs = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(workspace()->get_ThermalNeedsReview(&needs), needs));
  needs = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(flex()->get_NeedsReview(&needs), needs));
  // The absent setup component must be passed over silently, with no message box raised on the
  // way.
  EXPECT_TRUE(prompter.boxTexts().empty());
}

TEST_F(PaneFixture, MarkAllWithoutFanControlOrModulesMarksSetupWithoutAMessage) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  selectSetupGroup();
  // One flagged setting is enough to enable the command; front() needs the workspace to have at
  // least one setting.
  ASSERT_TRUE(SUCCEEDED(allSettings().front()->put_NeedsReview(VARIANT_TRUE)));
  ASSERT_TRUE(enabled(ID_EDIT_MARK_REVIEWED));
  run(ID_EDIT_MARK_REVIEWED);
  CComPtr<ICmos> cmos;
  ASSERT_TRUE(SUCCEEDED(workspace()->get_Cmos(&cmos)));
  VARIANT_BOOL needs = VARIANT_TRUE;
  EXPECT_FALSE(flagOf(cmos->get_NeedsReview(&needs), needs));
  EXPECT_TRUE(prompter.boxTexts().empty());
}

}  // namespace
}  // namespace gui_test
