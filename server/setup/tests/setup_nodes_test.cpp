// Properties, setters and lists of the setup tree's nodes.

#include <gtest/gtest.h>

#include "server/setup/ChoiceList.h"
#include "server/setup/GroupList.h"
#include "server/setup/SettingList.h"
#include "server/setup/tests/SetupTestSupport.h"

using namespace setup_test;

namespace {

// Pins down the behaviour of the setup tree's nodes and lists: what their setters store, when they
// mark a change, and what they return for null, empty or not valid objects. Tests make small nodes
// with the support helpers, often reset m_bRequiresSave, act through the COM interface and then
// read the result back. Where an interface cannot show or produce a state, they reach into the
// implementation class. Flags follow the VARIANT_BOOL convention, with -1 for true, and several
// tests depend on the difference between -1 and other non-zero values.
CComPtr<IChoiceList> choicesOf(ISettingNode* setting) {
  CComPtr<IChoiceList> list;
  EXPECT_EQ(setting->get_ChoiceList(&list), S_OK);
  return list;
}

std::vector<VARIANT_BOOL> currentFlags(ISettingNode* setting) {
  std::vector<VARIANT_BOOL> flags;
  CComPtr<IChoiceList> list = choicesOf(setting);
  // Goes through Elements() and not GetFirst and GetNext, so reading the flags does not move the
  // list's cursor. The raw values are returned in list order, which lets a test tell -1 from 1.
  for (const CComPtr<IChoiceNode>& choice : static_cast<CChoiceList*>(list.p)->Elements()) {
    VARIANT_BOOL current = 0;
    choice->get_Current(&current);
    flags.push_back(current);
  }
  return flags;
}

}  // namespace

TEST(ChoiceNode, StartsValidChangedAndEmpty) {
  CComPtr<IChoiceNode> choice;
  ASSERT_EQ(CChoiceNode::CreateInstance(&choice), S_OK);
  VARIANT_BOOL flag = 0;
  SHORT value = 5;
  CComBSTR name;
  EXPECT_EQ(choice->get_Valid(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(choice->get_Default(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(choice->get_Current(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(choice->get_CmosValue(&value), S_OK);
  EXPECT_EQ(value, 0);
  // A name that was never set is no error: the getter succeeds and hands out a null string.
  EXPECT_EQ(choice->get_Name(&name), S_OK);
  EXPECT_EQ(name.m_str, nullptr);
  // For the dirty check S_OK means changed and S_FALSE unchanged, so a new node counts as changed
  // before anything is set.
  EXPECT_EQ(dirtyOf(choice.p), S_OK);
}

TEST(ChoiceNode, CurrentAndDefaultAreStoredUnchanged) {
  CComPtr<IChoiceNode> choice = makeChoice(u"On", 1);
  // Neither 1 nor 7 is turned into VARIANT_TRUE. This matters to callers, because the choice
  // lookups of a setting accept exactly -1: a choice given 1 here would not be found as the
  // current one.
  ASSERT_EQ(choice->put_Current(1), S_OK);
  ASSERT_EQ(impl(choice.p)->SetDefault(7), S_OK);
  VARIANT_BOOL flag = 0;
  choice->get_Current(&flag);
  EXPECT_EQ(flag, 1);
  choice->get_Default(&flag);
  EXPECT_EQ(flag, 7);
}

TEST(ChoiceNode, NotValidRefusesTheCheckedMembersOnly) {
  CComPtr<IChoiceNode> choice = makeChoice(u"On", 1);
  impl(choice.p)->m_bValid = VARIANT_FALSE;
  VARIANT_BOOL flag = 0;
  SHORT value = 0;
  CComBSTR name;
  EXPECT_EQ(choice->get_Name(&name), E_FAIL);
  EXPECT_EQ(choice->get_Default(&flag), E_FAIL);
  EXPECT_EQ(choice->get_Current(&flag), E_FAIL);
  EXPECT_EQ(choice->put_Current(VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(choice->get_CmosValue(&value), E_FAIL);
  EXPECT_EQ(impl(choice.p)->SetDefault(VARIANT_TRUE), E_FAIL);
  // The setters for name and value do not look at m_bValid, so they succeed on a node whose
  // getters for the same properties fail. The valid flag itself also stays readable, otherwise a
  // client could not find out why the rest fails.
  EXPECT_EQ(choice->put_Name(CComBSTR(u"x")), S_OK);
  EXPECT_EQ(choice->put_CmosValue(3), S_OK);
  EXPECT_EQ(choice->get_Valid(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST(ChoiceNode, NullOutPointersAreRefused) {
  CComPtr<IChoiceNode> choice = makeChoice(u"On", 1);
  EXPECT_EQ(choice->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(choice->get_Default(nullptr), E_POINTER);
  EXPECT_EQ(choice->get_Current(nullptr), E_POINTER);
  EXPECT_EQ(choice->get_Valid(nullptr), E_POINTER);
  EXPECT_EQ(choice->get_CmosValue(nullptr), E_POINTER);
}

TEST(SetupNodes, ErrorInfoIsOfferedForTheOwnInterfaceOnly) {
  CComPtr<IGroupNode> group = makeGroup(u"G");
  CComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(group->QueryInterface(uuidof<ISupportErrorInfo>(), reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IGroupNode), S_OK);
  // S_FALSE is a success code in COM, so the exact value has to be compared; a SUCCEEDED test
  // would accept this answer too.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISettingNode), S_FALSE);
  CComPtr<IDispatch> dispatch;
  EXPECT_EQ(group->QueryInterface(uuidof<IDispatch>(), reinterpret_cast<void**>(&dispatch)), S_OK);
}

// The flags before and after are VARIANT_BOOL values, so -1 stands for set. The argument goes to
// put_Hidden or put_Locked, depending on setHidden.
struct LockHideCase {
  const char* name;
  VARIANT_BOOL hiddenBefore, lockedBefore;
  bool setHidden;  // else put_Locked
  VARIANT_BOOL argument;
  VARIANT_BOOL hiddenAfter, lockedAfter;
};

class LockHide : public testing::TestWithParam<LockHideCase> {};

TEST_P(LockHide, LockedAndHiddenClearEachOther) {
  const LockHideCase& c = GetParam();
  CComPtr<ISettingNode> setting = makeOnOff(u"S");
  // The fields are written directly because some cases start with both flags set, a state that
  // put_Hidden and put_Locked would not leave behind, as setting one clears the other.
  impl(setting.p)->m_bHidden = c.hiddenBefore;
  impl(setting.p)->m_bLocked = c.lockedBefore;
  impl(setting.p)->m_bRequiresSave = VARIANT_FALSE;
  ASSERT_EQ(c.setHidden ? setting->put_Hidden(c.argument) : setting->put_Locked(c.argument), S_OK);
  VARIANT_BOOL hidden = 0, locked = 0;
  setting->get_Hidden(&hidden);
  setting->get_Locked(&locked);
  EXPECT_EQ(hidden, c.hiddenAfter);
  EXPECT_EQ(locked, c.lockedAfter);
  EXPECT_EQ(impl(setting.p)->m_bRequiresSave, VARIANT_TRUE);
}

// Setting a flag clears its counterpart: hidden 0 and locked -1 become -1 and 0 after
// put_Hidden(-1). Clearing touches just the flag itself: from -1 and -1, put_Hidden(0) gives 0 and
// -1. An argument such as 5 is stored as -1.
INSTANTIATE_TEST_SUITE_P(Setter, LockHide,
                         testing::Values(LockHideCase{"LockClearsHidden", -1, 0, false, -1, 0, -1},
                                         LockHideCase{"HideClearsLocked", 0, -1, true, -1, -1, 0},
                                         LockHideCase{"UnhideKeepsLocked", -1, -1, true, 0, 0, -1},
                                         LockHideCase{"UnlockKeepsHidden", -1, -1, false, 0, -1, 0},
                                         LockHideCase{"AnyNonZeroHides", 0, 0, true, 5, -1, 0},
                                         LockHideCase{"AnyNonZeroLocks", 0, 0, false, 1, 0, -1}),
                         [](const auto& info) { return info.param.name; });

TEST(SettingNode, ReleaseFlagsAreStoredUnchangedWithoutMarkingChange) {
  CComPtr<ISettingNode> setting = makeOnOff(u"S");
  impl(setting.p)->m_bRequiresSave = VARIANT_FALSE;
  ASSERT_EQ(setting->put_Lockeable(1), S_OK);
  ASSERT_EQ(setting->put_Hideable(3), S_OK);
  VARIANT_BOOL flag = 0;
  setting->get_Lockeable(&flag);
  EXPECT_EQ(flag, 1);
  setting->get_Hideable(&flag);
  EXPECT_EQ(flag, 3);
  // Unlike the two flags above, this one is normalised: 9 is read back as VARIANT_TRUE. None of
  // the three setters marks the setting as changed, which the last check confirms for them
  // together.
  ASSERT_EQ(setting->put_NeedsReview(9), S_OK);
  setting->get_NeedsReview(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(impl(setting.p)->m_bRequiresSave, VARIANT_FALSE);
}

TEST(SettingNode, StringsAreCopiedAndMarkChange) {
  CComPtr<ISettingNode> setting = makeOnOff(u"S");
  using Put = HRESULT (ISettingNode::*)(BSTR);
  using Get = HRESULT (ISettingNode::*)(BSTR*);
  const std::pair<Put, Get> properties[] = {{&ISettingNode::put_Name, &ISettingNode::get_Name},
                                            {&ISettingNode::put_HelpString, &ISettingNode::get_HelpString},
                                            {&ISettingNode::put_BiosKeyword, &ISettingNode::get_BiosKeyword}};
  for (const auto& [put, get] : properties) {
    // Reset in each round, so that every setter has to mark the change itself and cannot profit
    // from the one before it.
    impl(setting.p)->m_bRequiresSave = VARIANT_FALSE;
    CComBSTR text(u"text");
    ASSERT_EQ((setting.p->*put)(text), S_OK);
    EXPECT_EQ(impl(setting.p)->m_bRequiresSave, VARIANT_TRUE);
    CComBSTR back;
    ASSERT_EQ((setting.p->*get)(&back), S_OK);
    EXPECT_EQ(back.view(), u"text");
    // Equal text at a different address proves a copy. Both CComBSTR objects free their string at
    // the end of the round, so a shared string would be freed twice.
    EXPECT_NE(back.m_str, text.m_str);
    EXPECT_EQ((setting.p->*get)(nullptr), E_POINTER);
  }
}

struct CurrentChoiceCase {
  const char* name;
  const char16_t* wantedName;
  SHORT wantedValue;
  HRESULT result;
  // The expected flags of the four choices in list order, so {0, 0, 0, -1} means that Auto alone
  // is current.
  std::vector<VARIANT_BOOL> current;
};

class CurrentChoice : public testing::TestWithParam<CurrentChoiceCase> {};

// Choices: Off 0 (default), On 1 (current), On 1 again, Auto 2.
TEST_P(CurrentChoice, MatchesByValueAndCaseSensitiveName) {
  const CurrentChoiceCase& c = GetParam();
  CComPtr<ISettingNode> setting = makeSetting(u"S", {{u"Off", 0, true, false},
                                                     {u"On", 1, false, true},
                                                     {u"On", 1, false, false},
                                                     {u"Auto", 2, false, false}});
  impl(setting.p)->m_bRequiresSave = VARIANT_FALSE;
  // The node passed in is not a member of the list. It works as a pattern, and choices are matched
  // by their contents, not by identity.
  CComPtr<IChoiceNode> wanted = makeChoice(c.wantedName, c.wantedValue);
  // A failed call is not without effect: the default becomes current and the change is marked,
  // just as after a success. A caller that gets E_FAIL has therefore lost the earlier current
  // choice.
  EXPECT_EQ(setting->put_CurrentChoice(wanted), c.result);
  EXPECT_EQ(currentFlags(setting), c.current);
  EXPECT_EQ(impl(setting.p)->m_bRequiresSave, VARIANT_TRUE);
}

// Name and value have to match in the same choice. In the last case "Auto" fits the fourth choice
// and 1 fits the two named On, but no choice has both, so Off, the default, becomes current and
// the flags are {-1, 0, 0, 0}.
INSTANTIATE_TEST_SUITE_P(
    Setter, CurrentChoice,
    testing::Values(CurrentChoiceCase{"OneMatch", u"Auto", 2, S_OK, {0, 0, 0, -1}},
                    CurrentChoiceCase{"TwoEqualChoicesBothBecomeCurrent", u"On", 1, S_OK, {0, -1, -1, 0}},
                    CurrentChoiceCase{"NameOfOtherCaseRestoresDefaults", u"auto", 2, E_FAIL, {-1, 0, 0, 0}},
                    CurrentChoiceCase{
                        "ValueOfOtherChoiceRestoresDefaults", u"Auto", 1, E_FAIL, {-1, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(SettingNode, CurrentChoiceOfAnEmptyListFailsAndNullIsRefused) {
  CComPtr<ISettingNode> setting = makeSetting(u"S", {});
  EXPECT_EQ(setting->put_CurrentChoice(makeChoice(u"On", 1)), E_FAIL);
  EXPECT_EQ(setting->put_CurrentChoice(nullptr), E_POINTER);
}

TEST(SettingNode, DefaultAndCurrentChoiceLookups) {
  CComPtr<ISettingNode> empty = makeSetting(u"S", {});
  CComPtr<IChoiceNode> choice;
  // On an empty list the two lookups differ: the current choice is a success with a null pointer,
  // the default choice a failure. Callers have to check the pointer as well as the result.
  EXPECT_EQ(empty->get_CurrentChoice(&choice), S_OK);
  EXPECT_EQ(choice.p, nullptr);
  EXPECT_EQ(empty->get_DefaultChoice(&choice), E_FAIL);
  EXPECT_EQ(choice.p, nullptr);

  CComPtr<ISettingNode> noCurrent = makeSetting(u"S", {{u"Off", 0, false, false}, {u"On", 1, false, false}});
  // Once the list has choices, having none of them current is a failure, unlike the empty list
  // above.
  EXPECT_EQ(noCurrent->get_CurrentChoice(&choice), E_FAIL);

  // Only exactly -1 counts as set.
  CComPtr<ISettingNode> setting = makeSetting(u"S", {{u"Off", 0, false, false}, {u"On", 1, true, true}});
  // Off stands before On in the list, so a lookup that took any non-zero flag would stop at Off
  // and return the wrong choice.
  impl(choicesOf(setting).p)->Elements()[0]->put_Current(1);
  ASSERT_EQ(setting->get_CurrentChoice(&choice), S_OK);
  EXPECT_EQ(nameOf(choice.p), u"On");
  // Released before its address is passed again, because the getter writes a new pointer there
  // without releasing the old one.
  choice.Release();
  ASSERT_EQ(setting->get_DefaultChoice(&choice), S_OK);
  EXPECT_EQ(nameOf(choice.p), u"On");
}

TEST(SettingNode, RestoreDefaultChoiceMakesTheDefaultCurrent) {
  CComPtr<ISettingNode> setting =
      makeSetting(u"S", {{u"Off", 0, true, false}, {u"On", 1, false, true}, {u"Auto", 2, false, true}});
  impl(setting.p)->m_bRequiresSave = VARIANT_FALSE;
  ASSERT_EQ(setting->RestoreTavixDefaultChoice(), S_OK);
  // Two choices were current before the call. Both are cleared, so restoring also repairs a list
  // with more than one current choice.
  EXPECT_EQ(currentFlags(setting), (std::vector<VARIANT_BOOL>{-1, 0, 0}));
  EXPECT_EQ(impl(setting.p)->m_bRequiresSave, VARIANT_TRUE);
}

TEST(SettingNode, ANotValidChoiceListHasNoChoices) {
  CComPtr<ISettingNode> setting = makeOnOff(u"S");
  VARIANT_BOOL has = 0;
  ASSERT_EQ(setting->get_HasChoices(&has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
  CComPtr<IChoiceList> list = choicesOf(setting);
  // The list is switched off, not emptied. The setting then reports no choices and still returns
  // S_OK, while the list's own members fail. put_Valid keeps working in this state, as the second
  // call below shows.
  ASSERT_EQ(list->put_Valid(0), S_OK);
  ASSERT_EQ(setting->get_HasChoices(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
  CComPtr<IChoiceNode> choice;
  LONG count = 0;
  VARIANT_BOOL eol = 0;
  EXPECT_EQ(list->GetFirst(&choice), E_FAIL);
  EXPECT_EQ(list->GetNext(&choice), E_FAIL);
  EXPECT_EQ(list->get_Count(&count), E_FAIL);
  EXPECT_EQ(list->get_EOL(&eol), E_FAIL);
  EXPECT_EQ(list->Append(makeChoice(u"x", 1)), E_FAIL);
  // Stored unchanged: 1 is not -1, so the list stays unusable.
  ASSERT_EQ(list->put_Valid(1), S_OK);
  EXPECT_EQ(list->get_Valid(&eol), S_OK);
  EXPECT_EQ(eol, 1);
  EXPECT_EQ(list->get_Count(&count), E_FAIL);
}

TEST(SetupLists, EnumerateWithFirstNextAndEndOfList) {
  CComPtr<ISettingList> list;
  ASSERT_EQ(CSettingList::CreateInstance(&list), S_OK);
  CComPtr<ISettingNode> setting;
  VARIANT_BOOL eol = 0;
  // On an empty list GetFirst succeeds with a null pointer and the end is reached at once, so the
  // loop below would simply not run.
  ASSERT_EQ(list->GetFirst(&setting), S_OK);
  EXPECT_EQ(setting.p, nullptr);
  ASSERT_EQ(list->get_EOL(&eol), S_OK);
  EXPECT_EQ(eol, VARIANT_TRUE);

  for (const char16_t* name : {u"A", u"B", u"C"}) ASSERT_EQ(list->Append(makeOnOff(name)), S_OK);
  LONG count = 0;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  std::u16string seen;
  ASSERT_EQ(list->GetFirst(&setting), S_OK);
  // The end is tested before the node is used, since the step past C still returns S_OK but gives
  // a null pointer. One more GetNext after that fails.
  while (list->get_EOL(&eol) == S_OK && !eol) {
    seen += nameOf(setting.p);
    setting.Release();
    ASSERT_EQ(list->GetNext(&setting), S_OK);
  }
  EXPECT_EQ(seen, u"ABC");
  EXPECT_EQ(setting.p, nullptr);
  EXPECT_EQ(list->GetNext(&setting), E_FAIL);
}

TEST(SetupLists, AppendAndPopBackMarkChange) {
  CComPtr<IGroupList> list;
  ASSERT_EQ(CGroupList::CreateInstance(&list), S_OK);
  auto* own = static_cast<CGroupList*>(list.p);
  own->m_bRequiresSave = VARIANT_FALSE;
  // Taking the last element from an empty list succeeds and still marks a change, so the flag does
  // not prove that the contents differ.
  EXPECT_EQ(list->PopBack(), S_OK);
  EXPECT_EQ(own->m_bRequiresSave, VARIANT_TRUE);
  EXPECT_EQ(list->Append(nullptr), E_POINTER);
  own->m_bRequiresSave = VARIANT_FALSE;
  ASSERT_EQ(list->Append(makeGroup(u"G")), S_OK);
  EXPECT_EQ(own->m_bRequiresSave, VARIANT_TRUE);
  ASSERT_EQ(list->PopBack(), S_OK);
  // Starts at a value other than the expected 0, so that a getter that wrote nothing would be
  // noticed.
  LONG count = 1;
  list->get_Count(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(list->GetFirst(nullptr), E_POINTER);
}

TEST(SetupLists, PassToSettingsLeavesTheCursorAtTheEnd) {
  CComPtr<ISettingList> list;
  ASSERT_EQ(CSettingList::CreateInstance(&list), S_OK);
  list->Append(makeOnOff(u"A"));
  list->Append(makeOnOff(u"B"));
  CComPtr<ISettingNode> first;
  // Puts the cursor on A, away from the end, so that the end-of-list flag read later is due to
  // PassToSettings.
  list->GetFirst(&first);
  auto* own = static_cast<CSettingList*>(list.p);
  EXPECT_EQ(own->PassToSettings(nullptr), E_POINTER);
  // The list is both the object called and the argument. The call moves the cursor to the end, so
  // a client that was enumerating has to start again with GetFirst.
  ASSERT_EQ(own->PassToSettings(list), S_OK);
  VARIANT_BOOL eol = 0;
  list->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_TRUE);
}

TEST(GroupNode, ListsAndTheirValidCheck) {
  CComPtr<IGroupNode> group = makeGroup(u"G");
  VARIANT_BOOL has = -1;
  ASSERT_EQ(group->get_HasSettings(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
  ASSERT_EQ(group->get_HasChildren(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
  impl(group.p)->AppendSetting(makeOnOff(u"A"));
  impl(group.p)->AppendChild(makeGroup(u"Sub"));
  group->get_HasSettings(&has);
  EXPECT_EQ(has, VARIANT_TRUE);
  group->get_HasChildren(&has);
  EXPECT_EQ(has, VARIANT_TRUE);

  // A group that is not valid refuses to hand out its lists although both have an element by now,
  // but its name can still be read.
  impl(group.p)->m_bValid = VARIANT_FALSE;
  CComPtr<ISettingList> settings;
  CComPtr<IGroupList> children;
  EXPECT_EQ(group->get_SettingList(&settings), E_FAIL);
  EXPECT_EQ(group->get_ChildList(&children), E_FAIL);
  EXPECT_EQ(nameOf(group.p), u"G");
}

TEST(SetupNodes, IsDirtyLooksThroughChildrenWithoutMovingCursors) {
  SmallTree tree;
  CComPtr<IGroupList> children;
  tree.root->get_ChildList(&children);
  CComPtr<IGroupNode> first;
  // Leaves the cursor on the first child. The check at the end relies on this position to show
  // that the dirty checks did not walk the list with the same cursor.
  children->GetFirst(&first);
  (void)savedBytes(tree.root.p, TRUE);
  // Saving with TRUE cleared the change marks in the whole tree. Without that step the new nodes
  // would all count as changed and the checks below would prove nothing.
  EXPECT_EQ(dirtyOf(tree.root.p), S_FALSE);
  CComPtr<IChoiceList> choices = choicesOf(tree.c);
  // Changes one choice far below the root. The setting that holds it and the root both report the
  // change, found by looking downwards, while the setting a, which does not contain the choice,
  // stays unchanged.
  static_cast<CChoiceList*>(choices.p)->Elements()[1]->put_CmosValue(5);
  EXPECT_EQ(dirtyOf(tree.root.p), S_OK);
  EXPECT_EQ(dirtyOf(tree.c.p), S_OK);
  EXPECT_EQ(dirtyOf(tree.a.p), S_FALSE);
  VARIANT_BOOL eol = -1;
  children->get_EOL(&eol);
  EXPECT_EQ(eol, VARIANT_FALSE);  // the client's enumeration still stands on Main
}
