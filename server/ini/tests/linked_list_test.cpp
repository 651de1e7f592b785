/*
 * Tests CLinkedList, a list of pointers to items it does not own, in which moves, inserts and
 * removals work from a current node. The fixture's items are plain array members, so a list that
 * deleted them would break the tests. Walking the list moves its current node, so the tests check
 * the position before they compare the contents, or set it again afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/ini/LinkedList.h"

namespace {

struct ListOfInts : ::testing::Test {
  int items[5] = {10, 20, 30, 40, 50};
  CLinkedList<int> list{"Numbers"};

  void fill(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(list.Append(&items[i]));
  }
  // Walks with First and Next and so leaves the list at its last node. An empty list gives an
  // empty vector, as First already fails.
  static std::vector<int> contents(CLinkedList<int>& l) {
    std::vector<int> out;
    int* item = nullptr;
    for (bool more = l.First(&item); more; more = l.Next(&item)) out.push_back(*item);
    return out;
  }
  // Answers -1 for a list without a current node; this is unambiguous because the items are all
  // positive.
  static int current(const CLinkedList<int>& l) {
    int* item = nullptr;
    return l.Current(&item) ? *item : -1;
  }
};

TEST_F(ListOfInts, NameDefaultsToUnknown) {
  CLinkedList<int> unnamed;
  EXPECT_EQ(unnamed.Name(), "Unknown");
  EXPECT_EQ(list.Name(), "Numbers");
}

TEST_F(ListOfInts, AppendKeepsOrderAndFirstNodeBecomesCurrent) {
  fill(3);
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(current(list), 10);
  EXPECT_EQ(contents(list), (std::vector<int>{10, 20, 30}));
}

// A failed move must leave the current node where it was, which the calls after each failure rely
// on.
TEST_F(ListOfInts, NavigationFailsAtTheEndsAndKeepsPosition) {
  fill(2);
  int* item = nullptr;
  EXPECT_FALSE(list.Previous(&item));
  EXPECT_TRUE(list.Next(&item));
  EXPECT_EQ(*item, 20);
  EXPECT_FALSE(list.Next(&item));
  EXPECT_EQ(current(list), 20);
  EXPECT_TRUE(list.Previous(&item));
  EXPECT_EQ(*item, 10);
}

TEST_F(ListOfInts, EmptyListRefusesMovesAndRemoval) {
  int* item = nullptr;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.First(&item));
  EXPECT_FALSE(list.Current(&item));
  EXPECT_FALSE(list.RemoveCurrent(&item));
}

TEST_F(ListOfInts, InsertBeforeCurrent) {
  fill(2);
  ASSERT_TRUE(list.InsertBeforeCurrent(&items[2]));  // before the first: becomes first
  EXPECT_EQ(contents(list), (std::vector<int>{30, 10, 20}));
  // The comparison above left the list at its end, so the position is set anew: two steps from 30
  // lead to 20.
  list.First();
  list.Next();
  list.Next();
  ASSERT_TRUE(list.InsertBeforeCurrent(&items[3]));
  EXPECT_EQ(contents(list), (std::vector<int>{30, 10, 40, 20}));
  EXPECT_EQ(list.Count(), 4u);
}

// With no current node the first insert acts as an append and makes 10 current, which gives the
// second insert a node to follow.
TEST_F(ListOfInts, InsertIntoEmptyListAppends) {
  ASSERT_TRUE(list.InsertBeforeCurrent(&items[0]));
  ASSERT_TRUE(list.InsertAfterCurrent(&items[1]));
  EXPECT_EQ(contents(list), (std::vector<int>{10, 20}));
}

TEST_F(ListOfInts, InsertAfterTheLastNodeMakesItTheLast) {
  fill(2);
  list.First();
  list.Next();
  ASSERT_TRUE(list.InsertAfterCurrent(&items[2]));
  // This append shows that the insert moved the end of the list: with an outdated end, 40 would be
  // attached behind 20 and 30 would be lost.
  ASSERT_TRUE(list.Append(&items[3]));
  EXPECT_EQ(contents(list), (std::vector<int>{10, 20, 30, 40}));
  list.First();
  ASSERT_TRUE(list.InsertAfterCurrent(&items[4]));
  EXPECT_EQ(contents(list), (std::vector<int>{10, 50, 20, 30, 40}));
}

// One node to remove from 10, 20, 30, with what must remain and which node must be current then.
struct RemovalCase {
  int position;  // index of the node made current
  std::vector<int> remaining;
  int newCurrent;
};

class RemoveCurrentNode : public ListOfInts, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemoveCurrentNode, NextBecomesCurrentElsePrevious) {
  fill(3);
  list.First();
  for (int i = 0; i < GetParam().position; ++i) list.Next();
  int* removed = nullptr;
  ASSERT_TRUE(list.RemoveCurrent(&removed));
  EXPECT_EQ(*removed, items[GetParam().position]);
  EXPECT_EQ(current(list), GetParam().newCurrent);
  EXPECT_EQ(contents(list), GetParam().remaining);
  EXPECT_EQ(list.Count(), 2u);
}

// Removing 10 makes 20 current and removing 20 makes 30 current. Removing 30 leaves no next node,
// so the position falls back to 20.
INSTANTIATE_TEST_SUITE_P(Positions, RemoveCurrentNode,
                         ::testing::Values(RemovalCase{0, {20, 30}, 20}, RemovalCase{1, {10, 30}, 30},
                                           RemovalCase{2, {10, 20}, 20}));

TEST_F(ListOfInts, RemovingTheOnlyNodeEmptiesTheList) {
  fill(1);
  ASSERT_TRUE(list.RemoveCurrent());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.First());
  // Appending again shows that no link to the removed node is left over.
  ASSERT_TRUE(list.Append(&items[1]));
  EXPECT_EQ(contents(list), (std::vector<int>{20}));
}

TEST_F(ListOfInts, RemoveAllLeavesItemsAlone) {
  fill(3);
  ASSERT_TRUE(list.RemoveAll());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(items[2], 30);
}

TEST_F(ListOfInts, CopySharesItemsNameAndPosition) {
  fill(3);
  list.First();
  list.Next();
  auto copy = list.Copy();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Name(), "Numbers");
  EXPECT_EQ(current(*copy), 20);
  int* item = nullptr;
  copy->Current(&item);
  // Comparing addresses proves that the copy points at the same items instead of duplicating them.
  EXPECT_EQ(item, &items[1]);
  EXPECT_EQ(contents(*copy), (std::vector<int>{10, 20, 30}));
}

TEST_F(ListOfInts, AssignmentReplacesNameAndItems) {
  fill(2);
  CLinkedList<int> other("Other");
  other.Append(&items[4]);
  other = list;
  EXPECT_EQ(other.Name(), "Numbers");
  EXPECT_EQ(contents(other), (std::vector<int>{10, 20}));
  EXPECT_TRUE(other.IsValid());
}

TEST_F(ListOfInts, MoveToFindsTheNodeOfAnItem) {
  fill(3);
  EXPECT_TRUE(list.MoveTo(&items[2]));
  EXPECT_EQ(current(list), 30);
  // Items are found by address, and a search without a match leaves the position alone.
  EXPECT_FALSE(list.MoveTo(&items[4]));
  EXPECT_EQ(current(list), 30);
}

TEST_F(ListOfInts, PositionReachesItsNodeAgainWithoutAWalk) {
  int* item = nullptr;
  EXPECT_FALSE(list.Last(&item));
  EXPECT_FALSE(list.MoveTo(list.LastPosition())) << "an empty list has no last node";
  EXPECT_FALSE(list.MoveTo(CLinkedList<int>::Position())) << "an empty position is refused";
  fill(2);
  // Taken while 20 is the last node. It stays tied to that node and does not follow the end of the
  // list when 30 is appended.
  const CLinkedList<int>::Position second = list.LastPosition();
  ASSERT_TRUE(list.Append(&items[2]));
  ASSERT_TRUE(list.Last(&item));
  EXPECT_EQ(*item, 30);
  ASSERT_TRUE(list.MoveTo(second));
  EXPECT_EQ(current(list), 20);
  ASSERT_TRUE(list.InsertBeforeCurrent(&items[3]));
  // Moves away first, so that the next MoveTo has to find the node again.
  list.First();
  ASSERT_TRUE(list.MoveTo(second)) << "the node stays where it is when others come";
  EXPECT_EQ(current(list), 20);
  EXPECT_EQ(contents(list), (std::vector<int>{10, 40, 20, 30}));
}

}  // namespace
