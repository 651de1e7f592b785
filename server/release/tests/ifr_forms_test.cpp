// IFR forms: condition scopes, the static suppress value, the condition
// filter, item builders, merging, the hierarchy, pruning and flattening.

#include <gtest/gtest.h>

#include <functional>

#include "server/release/FormHierarchy.h"
#include "server/release/tests/FormsFixture.h"

using namespace release_test;
using fixture::IfrBuilder;
using fixture::StringTokens;

namespace {

// Forms over one store; each case adds its opcodes after "form 1 Main". The
// question code "XX" is excluded. A single top-level form without items is
// unwrapped, and a form left without content disappears.
struct FormsCase {
  // Used as the test name suffix, with the same limits on characters and uniqueness as any gtest
  // parameter name.
  const char* name;
  std::function<void(IfrBuilder&, StringTokens&)> forms;
  // Compared with tree() as text. After an item's name, (H) means hidden by a suppress condition
  // and (L) locked by a grey-out condition; (O) marks a group made from an ordered list. Child
  // groups follow a bar after the items.
  std::string tree;
};

class Forms : public testing::TestWithParam<FormsCase> {};

TEST_P(Forms, BuildTheExpectedModel) {
  StringTokens s;
  IfrBuilder ifr;
  // The form is left open so the case can add to it. No endForm follows, which the parser accepts:
  // the end of the pack closes the form.
  ifr.formSet(kStore).form(1, s.token(u"Main"));
  GetParam().forms(ifr, s);
  const ParsedForms parsed = parseForms(ifr, s, excluding({u"XX"}));
  // A failed parse stops here, so a wrong tree below always means a wrong model and not a rejected
  // export.
  ASSERT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.tree(), GetParam().tree);
}

// A one-of "name" at question id `id` with options On (1, default) and Off (0).
void oneOf(IfrBuilder& ifr, StringTokens& s, std::uint16_t id, const std::u16string& name) {
  // Needs an open form. The width is one byte, so a question with this id occupies exactly the
  // byte that a value test on the same id refers to.
  ifr.oneOf(id, 1, s.token(name)).option(s.token(u"On"), 1, 1).option(s.token(u"Off"), 0).endOneOf();
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, Forms,
    testing::Values(FormsCase{"suppress_goes_to_the_next_question_only",
                              [](IfrBuilder& i, StringTokens& s) {
                                // Byte 0x40 belongs to no question of these forms, so the filter
                                // keeps the test. A takes the pending test and uses it up; B gets
                                // none, although it stands inside the same scope.
                                i.suppressIf().valueTest(0x40, 1, 1);
                                oneOf(i, s, 1, u"A");
                                oneOf(i, s, 2, u"B");
                                i.endIf();
                              },
                              "Main[A(H){On*,Off},B{On*,Off}]"},
                    FormsCase{"grey_out_locks",
                              [](IfrBuilder& i, StringTokens& s) {
                                // The same test as in the suppress case; the kind of scope around
                                // it decides between locked and hidden.
                                i.grayOutIf().valueTest(0x40, 1, 1);
                                oneOf(i, s, 1, u"A");
                                i.endIf();
                              },
                              "Main[A(L){On*,Off}]"},
                    FormsCase{"value_test_outside_a_scope_is_dropped",
                              [](IfrBuilder& i, StringTokens& s) {
                                // With no scope open, the test has no kind and is thrown away.
                                // Were it kept as pending, A would come out marked.
                                i.valueTest(0x40, 1, 1);
                                oneOf(i, s, 1, u"A");
                              },
                              "Main[A{On*,Off}]"},
                    FormsCase{"end_if_empties_the_pending_tests",
                              [](IfrBuilder& i, StringTokens& s) {
                                // The scope closes before any question takes its test. If endIf
                                // left the test pending, it would leak onto A.
                                i.suppressIf().valueTest(0x40, 1, 1).endIf();
                                oneOf(i, s, 1, u"A");
                              },
                              "Main[A{On*,Off}]"},
                    FormsCase{"test_of_another_questions_byte_is_filtered",
                              [](IfrBuilder& i, StringTokens& s) {
                                oneOf(i, s, 1, u"A");
                                // Byte 1 is question A's own value, so this condition depends on
                                // another question rather than on a control byte, and B loses it.
                                i.suppressIf().valueTest(1, 1, 1);
                                oneOf(i, s, 2, u"B");
                                // The test names byte 3, whose checkbox is declared only after C.
                                // The filter can therefore run only once every question of the
                                // store is known.
                                i.endIf().grayOutIf().valueTest(3, 1, 1);
                                oneOf(i, s, 4, u"C");
                                i.endIf().checkbox(3, 1, s.token(u"D"), 0, 0);
                              },
                              "Main[A{On*,Off},B{On*,Off},C{On*,Off},[CHECKBOX] D{CHECKED,UNCHECKED*}]"},
                    FormsCase{"checkbox_conditions_are_filtered_too",
                              [](IfrBuilder& i, StringTokens& s) {
                                oneOf(i, s, 1, u"A");
                                // Tests byte 1, which A owns. The condition is dropped and the
                                // checkbox itself stays, as with one-ofs.
                                i.suppressIf().valueTest(1, 1, 1).checkbox(2, 1, s.token(u"D"), 0, 0).endIf();
                              },
                              "Main[A{On*,Off},[CHECKBOX] D{CHECKED,UNCHECKED*}]"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(StaticSuppress, Forms,
                         testing::Values(FormsCase{"equal_ids_hide_this_and_later_one_ofs",
                                                   [](IfrBuilder& i, StringTokens& s) {
                                                     // Comparing two ids needs no stored value: 5 equals
                                                     // 5, so the suppress value is true as soon as it is
                                                     // parsed, and A is left out rather than marked
                                                     // hidden.
                                                     i.suppressIf().idTest(5, 5);
                                                     oneOf(i, s, 1, u"A");
                                                     i.endIf();
                                                     // B stands after endIf and is hidden all the same:
                                                     // endIf empties pending value tests but does not
                                                     // reset the static suppress value.
                                                     oneOf(i, s, 2, u"B");
                                                     // The static value acts on one-ofs and not on
                                                     // checkboxes, so C stays.
                                                     i.checkbox(3, 1, s.token(u"C"), 0, 0);
                                                     // A new id test overwrites the value: 5 is not 6, so
                                                     // it turns false and D appears, even though this
                                                     // scope holds no question. The tree lists D before C
                                                     // although C is declared first.
                                                     i.suppressIf().idTest(5, 6).endIf();
                                                     oneOf(i, s, 4, u"D");
                                                   },
                                                   "Main[D{On*,Off},[CHECKBOX] C{CHECKED,UNCHECKED*}]"},
                                         FormsCase{"id_test_outside_suppress_is_ignored",
                                                   [](IfrBuilder& i, StringTokens& s) {
                                                     // Two tests that are true, one in a grey-out scope
                                                     // and one in no scope. If either set the static
                                                     // value, A would be missing.
                                                     i.grayOutIf().idTest(5, 5).endIf().idTest(5, 5);
                                                     oneOf(i, s, 1, u"A");
                                                   },
                                                   "Main[A{On*,Off}]"},
                                         FormsCase{"and_keeps_both",
                                                   [](IfrBuilder& i, StringTokens& s) {
                                                     // The operator stands between its two tests: 5 = 5
                                                     // is true, 5 = 6 is false, so the "and" gives false
                                                     // and A stays. Using just the first test would drop
                                                     // A.
                                                     i.suppressIf().idTest(5, 5).andOp().idTest(5, 6);
                                                     oneOf(i, s, 1, u"A");
                                                   },
                                                   "Main[A{On*,Off}]"},
                                         FormsCase{"or_keeps_either",
                                                   [](IfrBuilder& i, StringTokens& s) {
                                                     // The first test is false and the second true, so
                                                     // the "or" gives true and A is left out. Using just
                                                     // the first test would keep it.
                                                     i.suppressIf().idTest(5, 6).orOp().idTest(5, 5);
                                                     oneOf(i, s, 1, u"A");
                                                   },
                                                   ""},
                                         FormsCase{"not_negates_the_test",
                                                   [](IfrBuilder& i, StringTokens& s) {
                                                     // The operator comes before its test: 5 = 6 is
                                                     // false, negated it is true, and A is left out.
                                                     i.suppressIf().notOp().idTest(5, 6);
                                                     oneOf(i, s, 1, u"A");
                                                   },
                                                   ""}),
                         [](const auto& info) { return info.param.name; });

// The last four arguments of numeric are minimum, maximum, step and default. From 0 to 10 by 3
// gives 10 / 3 + 1 = 4 values: 0, 3, 6, 9. A default outside the range, such as 9 for 1 to 3,
// leaves no choice starred. In the wrapping case 65534 + 3 becomes 1, then comes 4, and 7 is cut
// to the maximum, 5.
INSTANTIATE_TEST_SUITE_P(
    Builders, Forms,
    testing::Values(
        FormsCase{"checkbox_on",
                  [](IfrBuilder& i, StringTokens& s) { i.checkbox(1, 1, s.token(u"Q"), 0, 0x01); },
                  "Main[[CHECKBOX] Q{CHECKED*,UNCHECKED}]"},
        FormsCase{"checkbox_off",
                  [](IfrBuilder& i, StringTokens& s) { i.checkbox(1, 1, s.token(u"Q"), 0, 0x00); },
                  "Main[[CHECKBOX] Q{CHECKED,UNCHECKED*}]"},
        FormsCase{"one_of_whose_only_option_is_excluded",
                  [](IfrBuilder& i, StringTokens& s) {
                    // The only option carries the excluded code, so Q ends up without choices and
                    // is dropped as a whole.
                    i.oneOf(1, 1, s.token(u"Q")).option(s.token(u"Gone", u"XX"), 1, 1).endOneOf();
                    // Keeps Main from disappearing, so the tree can show that Q alone is gone. The
                    // checkboxes named K in later cases do the same.
                    i.checkbox(2, 1, s.token(u"K"), 0, 0);
                  },
                  "Main[[CHECKBOX] K{CHECKED,UNCHECKED*}]"},
        FormsCase{"numeric_steps",
                  [](IfrBuilder& i, StringTokens& s) { i.numeric(1, 1, s.token(u"N"), 0, 0, 0, 10, 3, 6); },
                  "Main[N{0,3,6*,9}]"},
        FormsCase{"numeric_step_zero_counts_by_one",
                  [](IfrBuilder& i, StringTokens& s) { i.numeric(1, 1, s.token(u"N"), 0, 0, 1, 3, 0, 9); },
                  "Main[N{1,2,3}]"},
        FormsCase{"numeric_single_value",
                  [](IfrBuilder& i, StringTokens& s) { i.numeric(1, 1, s.token(u"N"), 0, 0, 5, 5, 1, 5); },
                  "Main[N{5*}]"},
        // (5 - 10) / 1 + 1 cut to 16 bits is 65532 steps: the minimum, then the maximum for ever.
        FormsCase{"numeric_maximum_below_minimum_steps_from_the_minimum_to_the_maximum",
                  [](IfrBuilder& i, StringTokens& s) {
                    // The first value is 10; the next, 11, is above the maximum and becomes 5, and
                    // so does every later one. The repeats are kept as one choice, so the list has
                    // two entries and not 65532.
                    i.numeric(1, 1, s.token(u"N"), 0, 0, 10, 5, 1, 5);
                    i.checkbox(2, 1, s.token(u"K"), 0, 0);
                  },
                  "Main[N{10,5*},[CHECKBOX] K{CHECKED,UNCHECKED*}]"},
        FormsCase{"numeric_maximum_below_minimum_whose_count_cuts_to_zero_is_left_out",
                  [](IfrBuilder& i, StringTokens& s) {
                    // (5 - 6) / 1 + 1 is 0, so there are no steps, no choices and no question.
                    i.numeric(1, 1, s.token(u"N"), 0, 0, 6, 5, 1, 5);
                    i.checkbox(2, 1, s.token(u"K"), 0, 0);
                  },
                  "Main[[CHECKBOX] K{CHECKED,UNCHECKED*}]"},
        // A step past 65535 wraps round below the maximum.
        FormsCase{
            "numeric_maximum_below_minimum_wraps_round_in_16_bits",
            [](IfrBuilder& i, StringTokens& s) { i.numeric(1, 1, s.token(u"N"), 0, 0, 65534, 5, 3, 4); },
            "Main[N{65534,1,4*,5}]"},
        FormsCase{"ordered_list_positions",
                  [](IfrBuilder& i, StringTokens& s) {
                    // The maximum of 3 sets the number of positions, not of options: three items
                    // are made, each offering all five options, and the item at position n
                    // defaults to the nth option. Main has no items of its own, so the list's
                    // group takes its place.
                    i.orderedList(0x20, 3, s.token(u"Boot"));
                    for (const auto* name : {u"A", u"B", u"C", u"D", u"E"})
                      i.option(s.token(name), 1 + s[name]);
                  },
                  "Boot(O)[Boot 1{A*,B,C,D,E},Boot 2{A,B*,C,D,E},Boot 3{A,B,C*,D,E}]"},
        FormsCase{
            "ordered_list_shorter_than_its_maximum",
            [](IfrBuilder& i, StringTokens& s) {
              // The maximum is 4 but there are two options, so two positions are built: the
              // smaller of the two numbers counts.
              i.orderedList(0x20, 4, s.token(u"Boot")).option(s.token(u"A"), 1).option(s.token(u"B"), 2);
            },
            "Boot(O)[Boot 1{A*,B},Boot 2{A,B*}]"},
        FormsCase{"ordered_list_with_every_option_excluded_vanishes",
                  [](IfrBuilder& i, StringTokens& s) {
                    // Exclusion works on each option. With none left there is no position to
                    // build, and the list goes without its own code being excluded.
                    i.orderedList(0x20, 2, s.token(u"Boot"))
                        .option(s.token(u"A", u"XX"), 1)
                        .option(s.token(u"B", u"XX"), 2);
                  },
                  ""},
        FormsCase{
            "of_ordered_lists_with_one_id_the_first_longest_stands",
            [](IfrBuilder& i, StringTokens& s) {
              // Three lists share id 0x20 with 1, 2 and 2 options. Long replaces Short because it
              // has more; Later merely equals Long and does not replace it.
              i.orderedList(0x20, 2, s.token(u"Short")).option(s.token(u"A"), 1);
              i.orderedList(0x20, 2, s.token(u"Long")).option(s.token(u"A"), 1).option(s.token(u"B"), 2);
              i.orderedList(0x20, 2, s.token(u"Later")).option(s.token(u"A"), 1).option(s.token(u"B"), 2);
            },
            "Long(O)[Long 1{A*,B},Long 2{A,B*}]"},
        FormsCase{"excluded_help_reads_empty",
                  [](IfrBuilder& i, StringTokens& s) {
                    // The excluded code sits on the help text and not on the prompt, so it blanks
                    // the help and leaves the question in place.
                    i.checkbox(1, 1, s.token(u"Q"), s.token(u"Help", u"XX"), 0);
                  },
                  "Main[[CHECKBOX] Q{CHECKED,UNCHECKED*}]"}),
    [](const auto& info) { return info.param.name; });

TEST(Builders, NumericOverTheFullRangeKeepsEveryChoice) {
  StringTokens s;
  IfrBuilder ifr;
  // The count here is 65535 / 1 + 1 = 65536, one more than 16 bits hold. Cutting it as is done for
  // a maximum below the minimum would give 0 and drop the question, so the ordinary range must be
  // counted in a wider type.
  ifr.formSet(kStore).form(1, s.token(u"Main")).numeric(1, 2, s.token(u"N"), 0, 0, 0, 65535, 1, 0);
  const ParsedForms parsed = parseForms(ifr, s);
  ASSERT_EQ(parsed.hr, S_OK);
  // The list belongs to the model inside parsed, so the pointer is good only while parsed lives.
  const CMFChoiceList* choices = parsed.groups->GetAt(0)->GetItem(0)->GetChoiceList();
  ASSERT_EQ(choices->GetCount(), 65536);
  EXPECT_EQ(choices->GetAt(65535)->GetText(), u"65535");
  EXPECT_EQ(choices->GetAt(65535)->GetValue(), 65535);
}

TEST(Builders, CheckboxKeepsItsOtherFlagBits) {
  StringTokens s;
  IfrBuilder ifr;
  // Bit 0x01 says the box is on by default; 0x10 is an unrelated flag that has to survive.
  ifr.formSet(kStore).form(1, s.token(u"Main")).checkbox(1, 1, s.token(u"Q"), 0, 0x11);
  const ParsedForms parsed = parseForms(ifr, s);
  const CMFChoiceList* choices = parsed.groups->GetAt(0)->GetItem(0)->GetChoiceList();
  EXPECT_EQ(choices->GetAt(0)->GetFlags(), 0x11);
  // The unchecked choice gets the flags without the default bit: 0x11 becomes 0x10. If 0x01 were
  // copied too, both choices would be defaults.
  EXPECT_EQ(choices->GetAt(1)->GetFlags(), 0x10);
  // Choice 0 is CHECKED with value 1 and choice 1 is UNCHECKED with value 0, so a choice's index
  // is not its value.
  EXPECT_EQ(choices->GetAt(0)->GetValue(), 1);
  EXPECT_EQ(choices->GetAt(1)->GetValue(), 0);
}

TEST(Builders, OrderedListItemsSitAtConsecutiveBytes) {
  StringTokens s;
  IfrBuilder ifr;
  // The list starts at byte 0x20, and each position takes one byte of the store.
  ifr.formSet(kStore).form(1, s.token(u"Main")).orderedList(0x20, 2, s.token(u"Boot"));
  ifr.option(s.token(u"A"), 1).option(s.token(u"B"), 2);
  const ParsedForms parsed = parseForms(ifr, s);
  // The wrapper form without items is flattened away.
  const CMFGroup* boot = parsed.groups->GetAt(0);
  // Asserted because the next lines use item 1.
  ASSERT_EQ(boot->GetItemCount(), 2);
  // 0x20 plus position 1. Each position is a question in its own right, with a width of one byte
  // and a link to the store's variable.
  EXPECT_EQ(boot->GetItem(1)->GetQuestionId(), 0x21);
  EXPECT_EQ(boot->GetItem(1)->GetWidth(), 1);
  EXPECT_NE(boot->GetItem(1)->GetVariable(), nullptr);
  EXPECT_EQ(boot->IsOrderedList(), 1);
}

TEST(Builders, QuestionsOfTheReservedGuidAreLeftOut) {
  StringTokens s;
  IfrBuilder ifr;
  // This GUID is treated specially: items whose form set carries it are skipped without an error.
  // The reference is there so that both kinds of opcode are covered, and the form, left without
  // content, goes as well.
  ifr.formSet(makeGuid("64714862-6E3B-42BC-9EC6-D7D42558B7B1")).form(1, s.token(u"Main"));
  ifr.checkbox(1, 1, s.token(u"Q"), 0, 0).reference(2);
  const ParsedForms parsed = parseForms(ifr, s);
  EXPECT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.groups->GetCount(), 0);
}

TEST(Builders, WithoutAFormSetOpcodeNoItemIsBuilt) {
  StringTokens s;
  IfrBuilder ifr;
  // Without the form set opcode there is no store GUID to tie the checkbox to, so it is not built.
  // A missing form opcode is handled differently: that fails the export, as in
  // question_before_form.
  ifr.form(1, s.token(u"Main")).checkbox(1, 1, s.token(u"Q"), 0, 0);
  EXPECT_EQ(parseForms(ifr, s).groups->GetCount(), 0);
}

// Two filters work independently. Without names from the map, the check on the store's name is
// off, so B keeps its test on byte 0x40. The check on bytes owned by questions still runs, so C
// loses its test on byte 1, which is A's.
TEST(Filter, WithoutMapVariableNamesControlByteTestsStay) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore).form(1, s.token(u"Main"));
  oneOf(ifr, s, 1, u"A");
  ifr.suppressIf().valueTest(0x40, 1, 1);
  oneOf(ifr, s, 2, u"B");
  ifr.endIf().grayOutIf().valueTest(1, 1, 1);
  oneOf(ifr, s, 3, u"C");
  ifr.endIf();
  EXPECT_EQ(parseForms(ifr, s, withoutMapVariables()).tree(), "Main[A{On*,Off},B(H){On*,Off},C{On*,Off}]");
}

TEST(Filter, StoreNotNamedByTheMapLosesEveryCondition) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore).form(1, s.token(u"Main")).suppressIf().valueTest(0x40, 1, 1);
  oneOf(ifr, s, 2, u"B");
  // Filled by hand instead of through parseForms, so that the map names are exactly the one entry
  // given below.
  ParsedForms parsed;
  // The GUID matches the store and the name does not, so a GUID match alone is not enough. The
  // names must be added before ParseExport, which applies the filter as it builds the groups.
  parsed.database->AddVariableNames({{kStore, u"Other", {}}});
  const auto bytes = fixture::FormsExportBuilder().table(table(kStore, ifr.pack(), s.packs())).bytes();
  ASSERT_EQ(parsed.database->ParseExport(bytes.data(), bytes.size(), parsed.groups.get()), S_OK);
  EXPECT_EQ(parsed.tree(), "Main[B{On*,Off}]");
}

TEST(Filter, StoreQuestionListsCoverEveryQuestionKind) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore).form(1, s.token(u"Main"));
  oneOf(ifr, s, 1, u"A");
  ifr.checkbox(2, 1, s.token(u"B"), 0, 0).numeric(3, 1, s.token(u"C"), 0, 0, 0, 1, 1, 0);
  ifr.orderedList(4, 1, s.token(u"D")).option(s.token(u"X"), 1);
  const ParsedForms parsed = parseForms(ifr, s);
  // All four questions use one store, so there is one entry; a second would mean that the kinds
  // are collected separately.
  ASSERT_EQ(parsed.database->GetStoreQuestions().size(), 1u);
  auto ids = parsed.database->GetStoreQuestions()[0].questionIds;
  // Sorted because the order in which the kinds are collected is not part of what is tested.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<WORD>{1, 2, 3, 4}));
}

// Both forms ask question 1 with the same prompt, and "On" has value 1 in both, so they merge. The
// first occurrence stays in its form and gains "Off" from the second, which then has just K left.
TEST(Merge, SameQuestionInTwoFormsIsKeptOnceWithTheChoicesOfBoth) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore).form(1, s.token(u"First"));
  ifr.oneOf(1, 1, s.token(u"Q")).option(s.token(u"On"), 1, 1).endOneOf();
  ifr.form(2, s.token(u"Second"));
  // The index operator returns the token registered above, so both questions share one prompt
  // string and differ only in their options.
  ifr.oneOf(1, 1, s[u"Q"]).option(s[u"On"], 1, 1).option(s.token(u"Off"), 0).endOneOf();
  ifr.checkbox(2, 1, s.token(u"K"), 0, 0);
  EXPECT_EQ(parseForms(ifr, s).tree(), "First[Q{On*,Off}] Second[[CHECKBOX] K{CHECKED,UNCHECKED*}]");
}

// The same question and the same choice text, but "On" is 1 in one and 2 in the other. Merging
// would lose one of the values, so both questions are kept.
TEST(Merge, ConflictingChoiceValuesMakeTwoQuestions) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore).form(1, s.token(u"Main"));
  ifr.oneOf(1, 1, s.token(u"Q")).option(s.token(u"On"), 1, 1).endOneOf();
  ifr.oneOf(1, 1, s[u"Q"]).option(s[u"On"], 2, 1).endOneOf();
  EXPECT_EQ(parseForms(ifr, s).tree(), "Main[Q{On*},Q{On*}]");
}

// Hierarchies: forms with one checkbox each, named after the form, and references.
struct HierarchyCase {
  const char* name;
  // Each entry is a title with the ids of the forms it refers to. A title starting with "Empty"
  // gets no checkbox, which makes a form without items.
  std::vector<std::pair<std::u16string, std::vector<std::uint16_t>>> forms;  // form id = index + 1
  std::string tree;
};

class Hierarchy : public testing::TestWithParam<HierarchyCase> {};

TEST_P(Hierarchy, NestsFormsUnderTheirLongestChain) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore);
  std::uint16_t id = 0;
  for (const auto& [name, references] : GetParam().forms) {
    // Raised before use, so ids start at 1 and {2} in the first entry means the second entry.
    ++id;
    ifr.form(id, s.token(name));
    for (const auto ref : references) ifr.reference(ref);
    // The form's id doubles as the question id, so no two checkboxes merge. The "q" before the
    // name gives the clean-up loop below a text to search for.
    if (!name.starts_with(u"Empty")) ifr.checkbox(id, 1, s.token(u"q" + name), 0, 0);
    ifr.endForm();
  }
  const ParsedForms parsed = parseForms(ifr, s);
  ASSERT_EQ(parsed.hr, S_OK);
  std::string tree = parsed.tree();
  // Only the nesting matters here.
  for (std::size_t at; (at = tree.find("[CHECKBOX] q")) != std::string::npos;) {
    // Cuts from the checkbox mark through its closing brace, one item per round, until none is
    // left: "Main[[CHECKBOX] qMain{CHECKED,UNCHECKED*}]" becomes "Main[]".
    const std::size_t end = tree.find('}', at);
    tree.erase(at, end - at + 1);
  }
  EXPECT_EQ(tree, GetParam().tree);
}

// A form reached by several routes goes under the longest one: Leaf is referred to by Main and by
// Sub and appears once, under Sub. In a cycle the reference back to a form already on the chain is
// dropped. Two forms that refer just to each other are not reached from a top-level form and do
// not appear. A lone top form without items gives way to its children, while one with items stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hierarchy,
    testing::Values(
        HierarchyCase{"chain", {{u"Main", {2}}, {u"Sub", {3}}, {u"Leaf", {}}}, "Main[|Sub[|Leaf[]]]"},
        HierarchyCase{"reached_from_main_and_submenu",
                      {{u"Main", {2, 3}}, {u"Sub", {3}}, {u"Leaf", {}}},
                      "Main[|Sub[|Leaf[]]]"},
        HierarchyCase{"mutual_references_only", {{u"Main", {}}, {u"A", {3}}, {u"B", {2}}}, "Main[]"},
        HierarchyCase{
            "cycle_reached_from_main", {{u"Main", {2}}, {u"A", {3}}, {u"B", {2}}}, "Main[|A[|B[]]]"},
        HierarchyCase{"self_reference_removed", {{u"Main", {1, 2}}, {u"A", {}}}, "Main[|A[]]"},
        HierarchyCase{"dangling_reference_ignored", {{u"Main", {9}}}, "Main[]"},
        HierarchyCase{
            "children_in_reference_order", {{u"Main", {3, 2}}, {u"A", {}}, {u"B", {}}}, "Main[|B[] A[]]"},
        HierarchyCase{"empty_leaf_pruned", {{u"Main", {2}}, {u"Empty", {}}}, "Main[]"},
        HierarchyCase{"single_wrapper_flattened", {{u"Empty", {2, 3}}, {u"A", {}}, {u"B", {}}}, "A[] B[]"},
        HierarchyCase{
            "wrapper_with_items_stays", {{u"Main", {2, 3}}, {u"A", {}}, {u"B", {}}}, "Main[|A[] B[]]"}),
    [](const auto& info) { return info.param.name; });

TEST(Hierarchy, KeysOfDifferentFormSetsNeverMix) {
  StringTokens s;
  IfrBuilder first, second;
  // Main refers to form 2, which exists only in the other table's form set. Both sets carry the
  // same GUID, so the key has to tell the sets apart by more than GUID and form id; otherwise
  // Other would be nested under Main.
  first.formSet(kStore).form(1, s.token(u"Main")).reference(2).checkbox(1, 1, s.token(u"K"), 0, 0).endForm();
  second.formSet(kStore).form(2, s.token(u"Other")).checkbox(2, 1, s.token(u"L"), 0, 0).endForm();
  const auto bytes = fixture::FormsExportBuilder()
                         .table(table(kStore, first.pack(), s.packs()))
                         .table(table(kStore, second.pack(), s.packs()))
                         .bytes();
  EXPECT_EQ(parseExport(bytes).tree(),
            "Main[[CHECKBOX] K{CHECKED,UNCHECKED*}] Other[[CHECKBOX] L{CHECKED,UNCHECKED*}]");
}

TEST(Hierarchy, ChainsPastTheLimitFailTheBuild) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore);
  const std::uint16_t title = s.token(u"F");
  // Two forms more than the limit, so the chain is too long whether the limit counts forms or the
  // references between them.
  constexpr std::uint16_t kForms = CFormHierarchy::kMaxChainLength + 2;
  for (std::uint16_t id = 1; id <= kForms; ++id) {
    ifr.form(id, title);
    // The last form refers to nothing, so this is a plain chain without a cycle or dangling
    // reference, and its length is the one thing that can fail.
    if (id < kForms) ifr.reference(static_cast<std::uint16_t>(id + 1));
  }
  // E_FAIL comes from building the hierarchy; the opcodes are well formed, and malformed ones
  // would give E_UNEXPECTED.
  EXPECT_EQ(parseForms(ifr, s).hr, E_FAIL);
}

TEST(Hierarchy, DenseReferencesEndWithinTheWorkLimit) {
  StringTokens s;
  IfrBuilder ifr;
  ifr.formSet(kStore);
  const std::uint16_t title = s.token(u"F");
  for (std::uint16_t id = 1; id <= 14; ++id) {
    ifr.form(id, title);
    // Every form refers to all 14, itself included. From form 1 the other 13 can follow in any
    // order, which makes 13!, over six billion, full-length chains, so trying each one would not
    // finish in useful time.
    for (std::uint16_t ref = 1; ref <= 14; ++ref) ifr.reference(ref);
  }
  const HRESULT hr = parseForms(ifr, s).hr;
  // Either result is accepted: the search may finish or give up at its limit. What the test asks
  // for is that the call returns.
  EXPECT_TRUE(hr == S_OK || hr == E_FAIL);
}

}  // namespace
