// A question met again in a later table: merged into the first when it is the
// same question, else kept apart, and the same however many copies there are.

#include <gtest/gtest.h>

#include <string>

#include "server/release/tests/FormsFixture.h"
#include "testing/builders/RepeatedTableRelease.h"

using namespace release_test;
using fixture::DataTableSpec;
using fixture::FormsExportBuilder;
using fixture::IfrBuilder;
using fixture::StringTokens;

namespace {

constexpr GUID kOtherStore = makeGuid("4599D26F-1A11-49B8-B91F-858745CFF824");

struct SecondTable {
  const char16_t* prompt = u"Mode";
  WORD onValue = 1;
  bool extraChoice = false;
};

// A form "Main" with the one-of "Mode" {On, Off}, as each table holds it.
std::vector<std::uint8_t> modeForm(StringTokens& s, const SecondTable& shape = {}) {
  IfrBuilder ifr;
  ifr.formSet(kStore)
      .form(1, s.token(u"Main"))
      .oneOf(0x10, 1, s.token(shape.prompt))
      .option(s.token(u"On"), shape.onValue, 1)
      .option(s.token(u"Off"), 0);
  if (shape.extraChoice) ifr.option(s.token(u"Auto"), 2);
  ifr.endOneOf().endForm().endFormSet();
  return ifr.pack();
}

// The table's variable: its own record with contents, a record without
// contents (the same variable as any other with its head and name), or one
// of another store, so that its questions have no variable.
enum class Variable { WithContents, WithoutContents, OtherStore };

DataTableSpec tableOver(Variable variable, const std::vector<std::uint8_t>& forms, const StringTokens& s) {
  DataTableSpec spec = table(variable == Variable::OtherStore ? kOtherStore : kStore, forms, s.packs());
  if (variable == Variable::WithoutContents) spec.variables.front().contents.clear();
  return spec;
}

struct MergeCase {
  const char* name;
  Variable first;
  Variable second;
  SecondTable shape;
  std::string tree;
};

class SecondTableQuestion : public testing::TestWithParam<MergeCase> {};

TEST_P(SecondTableQuestion, MergesOnlyIntoTheSameQuestion) {
  const MergeCase& c = GetParam();
  StringTokens s;
  const std::vector<std::uint8_t> first = modeForm(s);
  const std::vector<std::uint8_t> second = modeForm(s, c.shape);
  const ParsedForms parsed = parseExport(
      FormsExportBuilder().table(tableOver(c.first, first, s)).table(tableOver(c.second, second, s)).bytes());
  ASSERT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.tree(), c.tree);
}

const std::string kOne = "Main[Mode{On*,Off}]";

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondTableQuestion,
    testing::Values(
        MergeCase{
            "OwnVariablesStayApart", Variable::WithContents, Variable::WithContents, {}, kOne + " " + kOne},
        MergeCase{
            "VariablesWithoutContentsMerge", Variable::WithoutContents, Variable::WithoutContents, {}, kOne},
        MergeCase{"MergedChoicesAreAdded",
                  Variable::WithoutContents,
                  Variable::WithoutContents,
                  {.extraChoice = true},
                  "Main[Mode{On*,Off,Auto}]"},
        MergeCase{
            "QuestionWithoutVariableMergesIntoAny", Variable::WithContents, Variable::OtherStore, {}, kOne},
        MergeCase{"QuestionWithVariableNeverMergesIntoOneWithout",
                  Variable::OtherStore,
                  Variable::WithContents,
                  {},
                  kOne + " " + kOne},
        MergeCase{"OtherPromptStaysApart",
                  Variable::WithoutContents,
                  Variable::WithoutContents,
                  {.prompt = u"Other"},
                  kOne + " Main[Other{On*,Off}]"},
        MergeCase{"ChoiceOfAnotherValueStaysApart",
                  Variable::WithoutContents,
                  Variable::WithoutContents,
                  {.onValue = 2},
                  kOne + " " + kOne},
        MergeCase{"WithoutVariableAndOfAnotherValueStaysApart",
                  Variable::WithContents,
                  Variable::OtherStore,
                  {.onValue = 2},
                  kOne + " " + kOne}),
    [](const auto& info) { return std::string(info.param.name); });

// Each copy of a table keeps its own variable, so each keeps its own question.
TEST(RepeatedTable, EveryCopyKeepsItsGroupAndItsStoreQuestion) {
  for (const int copies : {1, 2, 3, 500}) {
    const ParsedForms parsed = parseExport(fixture::repeatedTableExport(copies));
    ASSERT_EQ(parsed.hr, S_OK) << copies;
    std::string expected;
    for (int copy = 0; copy < copies; ++copy)
      expected += (copy ? " " : "") + std::string("Settings[Question 0{Disabled*,Enabled}]");
    EXPECT_EQ(parsed.tree(), expected) << copies;
    ASSERT_EQ(parsed.database->GetStoreQuestions().size(), 1u);
    EXPECT_EQ(parsed.database->GetStoreQuestions().front().questionIds, std::vector<WORD>(copies, 0))
        << copies;
  }
}

}  // namespace
