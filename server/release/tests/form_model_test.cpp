// The form model's own rules: choice lists, items, groups and group lists.

#include <gtest/gtest.h>

#include "server/release/MFGroup.h"

namespace {

CMFChoiceList listOf(std::initializer_list<CMFChoice> choices) {
  CMFChoiceList list;
  for (const auto& choice : choices) list.Add(&choice);
  return list;
}

TEST(ChoiceList, KeepsOneOfTwoChoicesWithSameTextAndValue) {
  const CMFChoiceList list = listOf({{u"On", 1, 0}, {u"On", 1, 1}, {u"On", 2, 0}});
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0)->GetFlags(), 0);
  EXPECT_EQ(list.GetAt(1)->GetValue(), 2);
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(ChoiceList, NullChoiceChangesNothing) {
  CMFChoiceList list;
  list.Add(nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

struct DiffersCase {
  const char* name;
  std::vector<CMFChoice> ours, theirs;
  BOOL differs;
};

class ChoiceListDiffers : public testing::TestWithParam<DiffersCase> {};

TEST_P(ChoiceListDiffers, WhenOneTextHasTwoValues) {
  CMFChoiceList ours, theirs;
  for (const auto& c : GetParam().ours) ours.Add(&c);
  for (const auto& c : GetParam().theirs) theirs.Add(&c);
  EXPECT_EQ(ours.Differs(&theirs), GetParam().differs);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceListDiffers,
                         testing::Values(DiffersCase{"same", {{u"On", 1, 0}}, {{u"On", 1, 0}}, FALSE},
                                         DiffersCase{"other_value", {{u"On", 1, 0}}, {{u"On", 2, 0}}, TRUE},
                                         DiffersCase{"other_text", {{u"On", 1, 0}}, {{u"Off", 2, 0}}, FALSE},
                                         DiffersCase{"case_matters", {{u"On", 1, 0}}, {{u"ON", 2, 0}}, FALSE},
                                         DiffersCase{
                                             "flags_ignored", {{u"On", 1, 0}}, {{u"On", 1, 1}}, FALSE},
                                         DiffersCase{"empty_other", {{u"On", 1, 0}}, {}, FALSE}),
                         [](const auto& info) { return info.param.name; });

TEST(ChoiceList, DiffersAgainstNullIsFalse) {
  const CMFChoiceList list = listOf({{u"On", 1, 0}});
  EXPECT_EQ(list.Differs(nullptr), FALSE);
}

TEST(Item, CurrentChoiceIsTheFirstDefaultAndNullWithoutOne) {
  CMFItem item;
  EXPECT_EQ(item.GetCurrentChoice(), nullptr);
  EXPECT_EQ(item.GetDefaultChoice(), nullptr);
  item.AddChoice({u"A", 0, 0});
  item.AddChoice({u"B", 1, 0});
  EXPECT_EQ(item.GetCurrentChoice(), nullptr);
  ASSERT_NE(item.GetDefaultChoice(), nullptr);
  EXPECT_EQ(item.GetDefaultChoice()->GetText(), u"A");
  item.AddChoice({u"C", 2, 1});
  item.AddChoice({u"D", 3, 1});
  ASSERT_NE(item.GetCurrentChoice(), nullptr);
  EXPECT_EQ(item.GetCurrentChoice()->GetText(), u"C");
  EXPECT_EQ(item.GetDefaultChoice()->GetText(), u"C");
}

TEST(Item, CurrentChoiceStaysRightWhileChoicesAreAdded) {
  CMFItem item;
  item.AddChoice({u"Default", 0, 1});
  ASSERT_NE(item.GetCurrentChoice(), nullptr);
  for (WORD value = 1; value < 1000; ++value) item.AddChoice({u"Other", value, 0});
  ASSERT_NE(item.GetCurrentChoice(), nullptr);
  EXPECT_EQ(item.GetCurrentChoice()->GetText(), u"Default");
  EXPECT_EQ(item.GetCurrentChoice(), item.GetChoiceList()->GetAt(0));
}

TEST(Item, StartsWithTheValuesOfAReleaseItem) {
  const CMFItem item;
  EXPECT_EQ(item.IsAdvanced(), 1);
  EXPECT_EQ(item.IsHidden(), 0);
  EXPECT_EQ(item.IsLocked(), 0);
  EXPECT_EQ(item.GetValueExtra(), 0);
  EXPECT_EQ(item.GetOffset(), 0);
  EXPECT_EQ(item.IsLockable(), 0);
  EXPECT_EQ(item.IsHideable(), 0);
}

TEST(Item, VariableSettersRefuseNull) {
  CMFItem item;
  EXPECT_EQ(item.SetVariable(nullptr), E_POINTER);
  EXPECT_EQ(item.SetLockVariable(nullptr), E_POINTER);
  EXPECT_EQ(item.SetHideVariable(nullptr), E_POINTER);
  CHiiVariablePack pack;
  EXPECT_EQ(item.SetHideVariable(&pack), S_OK);
  EXPECT_EQ(item.IsHideable(), -1);
}

// IsSameQuestion: one field changed at a time makes a different question.
struct SameCase {
  const char* name;
  void (*change)(CMFItem&, const CHiiVariablePack*);
  BOOL same;
};

class ItemSameQuestion : public testing::TestWithParam<SameCase> {};

void fill(CMFItem& item, const CHiiVariablePack* variable) {
  item.SetPrompt(u"Mode");
  item.SetQuestionId(4);
  item.SetWidth(1);
  item.SetVariable(variable);
  item.AddChoice({u"On", 1, 1});
}

TEST_P(ItemSameQuestion, ComparesEveryLocation) {
  CHiiVariablePack store, other;
  store.name = u"Setup";
  other.name = u"Other";
  CMFItem existing, incoming;
  fill(existing, &store);
  fill(incoming, &store);
  GetParam().change(incoming, &other);
  EXPECT_EQ(existing.IsSameQuestion(incoming), GetParam().same);
  // The search for the same question looks only at items of the same hash.
  if (GetParam().same) {
    EXPECT_EQ(existing.SameQuestionHash(true), incoming.SameQuestionHash(true));
    EXPECT_EQ(existing.SameQuestionHash(false), incoming.SameQuestionHash(false));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemSameQuestion,
    testing::Values(
        SameCase{"identical", [](CMFItem&, const CHiiVariablePack*) {}, TRUE},
        SameCase{"prompt", [](CMFItem& i, const CHiiVariablePack*) { i.SetPrompt(u"mode"); }, FALSE},
        SameCase{"question_id", [](CMFItem& i, const CHiiVariablePack*) { i.SetQuestionId(5); }, FALSE},
        SameCase{"width", [](CMFItem& i, const CHiiVariablePack*) { i.SetWidth(2); }, FALSE},
        SameCase{"guid",
                 [](CMFItem& i, const CHiiVariablePack*) {
                   i.SetGuid(makeGuid("00000000-0000-0000-0000-000000000001"));
                 },
                 FALSE},
        SameCase{"variable", [](CMFItem& i, const CHiiVariablePack* o) { i.SetVariable(o); }, FALSE},
        SameCase{"lock", [](CMFItem& i, const CHiiVariablePack* o) { i.SetLockVariable(o); }, FALSE},
        SameCase{"hide_value", [](CMFItem& i, const CHiiVariablePack*) { i.SetHideValue(1); }, FALSE},
        SameCase{"choice_value",
                 [](CMFItem& i, const CHiiVariablePack*) {
                   i.AddChoice({u"On", 2, 0});
                 },
                 FALSE},
        SameCase{"extra_choice",
                 [](CMFItem& i, const CHiiVariablePack*) {
                   i.AddChoice({u"Off", 0, 0});
                 },
                 TRUE}),
    [](const auto& info) { return info.param.name; });

TEST(Item, SameQuestionOfAnotherRecordOfTheVariableHasTheSameHash) {
  CHiiVariablePack a, b, withContents;
  a.name = b.name = withContents.name = u"Setup";
  withContents.contents = {0};
  CMFItem existing, incoming, withoutVariable;
  fill(existing, &a);
  fill(incoming, &b);
  fill(withoutVariable, nullptr);
  EXPECT_TRUE(existing.IsSameQuestion(incoming));
  EXPECT_EQ(existing.SameQuestionHash(true), incoming.SameQuestionHash(true));
  // A question without a variable matches any: its search takes the hash without one.
  EXPECT_TRUE(existing.IsSameQuestion(withoutVariable));
  EXPECT_EQ(existing.SameQuestionHash(false), withoutVariable.SameQuestionHash(false));
  incoming.SetVariable(&withContents);
  EXPECT_FALSE(existing.IsSameQuestion(incoming));
}

TEST(Item, VariablesWithoutContentsAndEqualHeadsAreTheSame) {
  CHiiVariablePack a, b;
  a.name = b.name = u"Setup";
  EXPECT_TRUE(CHiiVariablePack::IsSame(&a, &b));
  b.contents = {1};
  EXPECT_FALSE(CHiiVariablePack::IsSame(&a, &b));
  EXPECT_TRUE(CHiiVariablePack::IsSame(&b, &b));
  EXPECT_FALSE(CHiiVariablePack::IsSame(nullptr, &b));
}

const CHiiVariablePack kLockStore{};

std::unique_ptr<CMFGroup> groupWithItem(const char16_t* name) {
  auto group = std::make_unique<CMFGroup>(name);
  auto item = std::make_unique<CMFItem>();
  item->SetPrompt(name);
  item->SetLockVariable(&kLockStore);
  group->AddItem(std::move(item));
  return group;
}

TEST(GroupList, RemoveAtChecksTheIndexAndHandsTheGroupOver) {
  CMFGroupList list;
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Add(std::make_unique<CMFGroup>(u"A")), 0);
  EXPECT_EQ(list.RemoveAt(-1), E_INVALIDARG);
  EXPECT_EQ(list.RemoveAt(2), E_INVALIDARG);
  EXPECT_EQ(list.RemoveAt(1), S_OK);
  EXPECT_EQ(list.GetCount(), 1);
  std::unique_ptr<CMFGroup> removed;
  EXPECT_EQ(list.RemoveAt(0, &removed), S_OK);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->GetName(), u"A");
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(GroupList, PruneRemovesGroupsLeftEmptyAtEveryLevel) {
  CMFGroupList list;
  auto only = std::make_unique<CMFGroup>(u"Only");
  only->AddSubgroup(std::make_unique<CMFGroup>(u"Empty"));
  list.Add(std::move(only));
  auto kept = groupWithItem(u"Kept");
  kept->AddSubgroup(std::make_unique<CMFGroup>(u"Empty"));
  list.Add(std::move(kept));
  EXPECT_EQ(list.Prune(), S_OK);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetName(), u"Kept");
  EXPECT_EQ(list.GetAt(0)->HasSubgroups(), FALSE);
}

TEST(GroupList, FindItemAndCountsLookIntoSubgroups) {
  CMFGroupList list;
  auto top = groupWithItem(u"Top");
  top->AddSubgroup(groupWithItem(u"Deep"));
  list.Add(std::move(top));
  CMFItem probe;
  probe.SetPrompt(u"Deep");
  probe.SetLockVariable(&kLockStore);
  const CMFItem* found = &probe;
  EXPECT_EQ(list.FindItem(&probe, &found, FALSE), S_OK);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(list.FindItem(&probe, &found, TRUE), S_OK);
  EXPECT_EQ(found, list.GetAt(0)->GetSubgroups()->GetAt(0)->GetItem(0));
  EXPECT_EQ(list.FindItem(nullptr, &found, TRUE), E_INVALIDARG);
  EXPECT_EQ(list.CountLockable(), 2);
  EXPECT_EQ(list.CountHideable(), 0);
}

TEST(Group, AddSubgroupRefusesNullAndNullItemsAreIgnored) {
  CMFGroup group;
  EXPECT_EQ(group.AddSubgroup(nullptr), E_FAIL);
  EXPECT_EQ(group.HasSubgroups(), FALSE);
  group.AddItem(nullptr);
  EXPECT_EQ(group.GetItemCount(), 0);
  EXPECT_EQ(group.GetItem(0), nullptr);
}

}  // namespace
