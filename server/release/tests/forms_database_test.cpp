// The forms export: head, data tables, packs, and string lookup.

#include <gtest/gtest.h>

#include <functional>

#include "server/release/ReleaseLimits.h"
#include "server/release/tests/FormsFixture.h"
#include "server/typelib/ServerErrors.h"

using namespace release_test;
using fixture::DataTableSpec;
using fixture::FormsExportBuilder;
using fixture::IfrBuilder;
using fixture::StringTokens;

namespace {

// Stands for the package of a data table, and in the unknown-revision test also for a revision
// GUID that is neither of the two accepted ones.
constexpr GUID kPackage = makeGuid("11111111-2222-3333-4444-555555555555");
// Starts from the default pack options and lets the callback change single fields, so a broken
// pack differs from a valid one in just what its case names. The parameter is a plain function
// pointer, so a lambda passed here must not capture anything.
fixture::StringPackOptions options(void (*set)(fixture::StringPackOptions&)) {
  fixture::StringPackOptions o;
  set(o);
  return o;
}

// Differs from kPackage in the first group alone, so the package tests depend on the whole GUID
// being compared.
constexpr GUID kOtherPackage = makeGuid("66666666-2222-3333-4444-555555555555");

// A form "Main" with one one-of "Mode" {On, Off}, tokens from the given strings.
IfrBuilder mainForm(StringTokens& s, const GUID& store = kStore) {
  // Building the opcodes also registers the strings in s, which the caller later turns into packs.
  // The third argument of option carries the flags: 1 on "On" makes it the default, which tree()
  // prints as "On*".
  IfrBuilder ifr;
  ifr.formSet(store)
      .form(1, s.token(u"Main"))
      .oneOf(0x10, 1, s.token(u"Mode", u"MD"))
      .option(s.token(u"On"), 1, 1)
      .option(s.token(u"Off"), 0)
      .endOneOf()
      .endForm();
  return ifr;
}

TEST(ParseExport, RefusesNullExportOrList) {
  CFormsDatabase database;
  CMFGroupList groups;
  // One readable byte gives the second call a valid export pointer and size, so the missing list
  // is what it trips over.
  const BYTE byte = 0;
  EXPECT_EQ(database.ParseExport(nullptr, 0, &groups), E_POINTER);
  EXPECT_EQ(database.ParseExport(&byte, 1, nullptr), E_POINTER);
}

TEST(ParseExport, UnknownRevisionFailsBeforeAnyTable) {
  // The head promises three tables and none follow. Reading tables first would give E_UNEXPECTED,
  // as in TableCountBeyondTheTablesFails, so the distinct code shows that the revision is checked
  // before them.
  const std::vector<std::uint8_t> bytes = FormsExportBuilder(kPackage).tableCount(3).bytes();
  EXPECT_EQ(parseExport(bytes).hr, QRN_E_FORMS_REVISION);
}

TEST(ParseExport, BothRevisionsAreAccepted) {
  for (const GUID& revision : {fixture::kFormsRevisionA, fixture::kFormsRevisionB}) {
    StringTokens s;
    // A separate statement, so the tokens are registered in s before s.packs() writes them out.
    const IfrBuilder ifr = mainForm(s);
    const ParsedForms parsed =
        parseExport(FormsExportBuilder(revision).table(table(kStore, ifr.pack(), s.packs())).bytes());
    EXPECT_EQ(parsed.hr, S_OK);
    // The tree text puts a group's items in square brackets and an item's choices in braces, with
    // a star after the default choice.
    EXPECT_EQ(parsed.tree(), "Main[Mode{On*,Off}]");
  }
}

TEST(ParseExport, NoTablesGiveAnEmptyModel) {
  const ParsedForms parsed = parseExport(FormsExportBuilder().bytes());
  EXPECT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.groups->GetCount(), 0);
}

TEST(ParseExport, VariablePacksKeepHeadNameAndContents) {
  DataTableSpec spec;
  spec.packageGuid = kPackage;
  // The last two arguments are the variable id, 7, and the size of the contents, 3 bytes. The next
  // line swaps in distinct bytes of the same length, so a shifted or truncated copy would show.
  fixture::VariableSpec setup = fixture::variable(kStore, u"Setup", 7, 3);
  setup.contents = {1, 2, 3};
  // A variable with no contents is still a pack: head and name are kept, and the contents come
  // back as an empty vector.
  spec.variables = {setup, fixture::variable(kPackage, u"Empty", 8, 0)};
  const ParsedForms parsed = parseExport(FormsExportBuilder().table(spec).bytes());
  ASSERT_EQ(parsed.hr, S_OK);
  const auto& packs = parsed.database->GetFormSets().at(0).variablePacks;
  // Asserted rather than expected, because the lines below index both packs.
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0]->name, u"Setup");
  EXPECT_EQ(packs[0]->guid, kStore);
  EXPECT_EQ(packs[0]->variableId, 7);
  // The length is in bytes and includes the terminator: five characters plus one make 6, times 2
  // bytes is 12. The name itself is compared without the terminator.
  EXPECT_EQ(packs[0]->nameLength, 12u);
  EXPECT_EQ(packs[0]->contents, (std::vector<BYTE>{1, 2, 3}));
  EXPECT_TRUE(packs[1]->contents.empty());
  EXPECT_EQ(packs[1]->name, u"Empty");
}

// The upper edge of the size check: exactly VariableSize bytes pass, while
// variable_larger_than_a_store_holds adds one byte and fails.
TEST(ParseExport, TheLargestVariableIsKept) {
  DataTableSpec spec;
  spec.packageGuid = kPackage;
  spec.variables = {fixture::variable(kStore, u"Setup", 1, ReleaseLimits::VariableSize)};
  const ParsedForms parsed = parseExport(FormsExportBuilder().table(spec).bytes());
  ASSERT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.database->GetFormSets().at(0).variablePacks.at(0)->contents.size(),
            ReleaseLimits::VariableSize);
}

// The total comes from the counts in the table heads and not from the packs found: 5 declared
// without any pack, plus 1 for the table that has one, gives 6. Counting the parsed packs would
// give 1.
TEST(ParseExport, VariablePackCountSumsTheDeclaredCounts) {
  DataTableSpec declaredOnly;
  declaredOnly.packageGuid = kPackage;
  declaredOnly.variableCount = 5;  // no packs present: the offset stays 0
  DataTableSpec withPack;
  withPack.packageGuid = kPackage;
  withPack.variables = {fixture::variable(kStore, u"Setup", 1, 4)};
  const ParsedForms parsed = parseExport(FormsExportBuilder().table(declaredOnly).table(withPack).bytes());
  ASSERT_EQ(parsed.hr, S_OK);
  DWORD count = 0;
  EXPECT_EQ(parsed.database->GetVariablePackCount(&count), S_OK);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(parsed.database->GetVariablePackCount(nullptr), E_POINTER);
}

// Tables broken one field at a time; each fails the export with E_UNEXPECTED.
struct BrokenCase {
  // Becomes the suffix of the test name through the generator at the end of the suite, so it must
  // be unique and hold only letters, digits and underscores.
  const char* name;
  // May change the table, the tokens or the opcodes. It runs before the packs are filled in, so a
  // pack it sets itself is kept and one it leaves empty is built from the changed s or ifr.
  std::function<void(DataTableSpec&, StringTokens&, IfrBuilder&)> breakIt;
};

class BrokenTable : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTable, FailsTheExport) {
  StringTokens s;
  IfrBuilder ifr = mainForm(s);
  // The packs start empty, which is how the lines after breakIt tell whether a case supplied its
  // own.
  DataTableSpec spec = table(kStore, {}, {});
  GetParam().breakIt(spec, s, ifr);
  // The opcodes are packed only now, so edits that breakIt made to ifr reach the export. A case
  // that already set ifrPack, such as ifr_length_below_head, keeps its version.
  if (!spec.ifrPack || spec.ifrPack->empty()) spec.ifrPack = ifr.pack();
  // Without valid string packs here, a case aimed at another field could fail for a second reason
  // and prove nothing about its own.
  if (spec.stringPacks.empty()) spec.stringPacks = s.packs();
  EXPECT_EQ(parseExport(FormsExportBuilder().table(spec).bytes()).hr, E_UNEXPECTED);
}

// The cases go through the table in turn: its own size, the variable packs, the string packs, then
// the form pack and its opcodes. Those that edit variables[0] rely on table() supplying at least
// one variable.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTable,
    testing::Values(
        BrokenCase{"table_size_below_head",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) { t.tableSize = 45; }},
        BrokenCase{"table_size_past_export",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) { t.tableSize = 0x10000; }},
        BrokenCase{"variable_count_too_big",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) { t.variableCount = 40; }},
        BrokenCase{"variable_length_below_head",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) { t.variables[0].length = 27; }},
        BrokenCase{"variable_length_past_table",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) { t.variables[0].length = 0x8000; }},
        BrokenCase{"variable_name_past_pack",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) { t.variables[0].nameLength = 200; }},
        BrokenCase{"variable_larger_than_a_store_holds",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder&) {
                     // One byte over the limit, with the contents really present, so the size
                     // limit is what is tested and not a length that runs past the table.
                     t.variables[0].contents.assign(ReleaseLimits::VariableSize + 1, 0);
                   }},
        BrokenCase{"string_pack_type",
                   [](DataTableSpec& t, StringTokens& s, IfrBuilder&) {
                     // s already holds the strings of mainForm, so this pack is complete apart
                     // from its type. Setting stringPacks here keeps the test body from replacing
                     // it with intact ones.
                     t.stringPacks = {
                         s.pack(u"eng", options([](fixture::StringPackOptions& o) { o.type = 1; }))};
                   }},
        BrokenCase{"string_count_too_big",
                   [](DataTableSpec& t, StringTokens& s, IfrBuilder&) {
                     // The pack holds just the few strings of mainForm, so a count of 1000 would
                     // send the reader past its end.
                     t.stringPacks = {s.pack(
                         u"eng", options([](fixture::StringPackOptions& o) { o.stringCount = 1000; }))};
                   }},
        BrokenCase{"language_offset_past_pack",
                   [](DataTableSpec& t, StringTokens& s, IfrBuilder&) {
                     t.stringPacks = {s.pack(
                         u"eng", options([](fixture::StringPackOptions& o) { o.languageOffset = 5000; }))};
                   }},
        BrokenCase{"string_offset_past_pack",
                   [](DataTableSpec& t, StringTokens& s, IfrBuilder&) {
                     t.stringPacks = {s.pack(
                         u"eng", options([](fixture::StringPackOptions& o) { o.firstStringOffset = 5000; }))};
                   }},
        BrokenCase{"string_pack_count_too_big",
                   [](DataTableSpec& t, StringTokens& s, IfrBuilder&) {
                     // The packs themselves are intact; the count of 9 claims more of them than
                     // the table carries.
                     t.stringPacks = s.packs();
                     t.stringCount = 9;
                   }},
        BrokenCase{"ifr_type", [](DataTableSpec& t, StringTokens&, IfrBuilder& i) { t.ifrPack = i.pack(4); }},
        BrokenCase{"ifr_length_past_table",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder& i) { t.ifrPack = i.pack(3, 0x9000); }},
        BrokenCase{"ifr_length_below_head",
                   [](DataTableSpec& t, StringTokens&, IfrBuilder& i) { t.ifrPack = i.pack(3, 5); }},
        BrokenCase{"opcode_past_pack", [](DataTableSpec&, StringTokens&, IfrBuilder& i) { i.raw(2, 200); }},
        BrokenCase{"opcode_shorter_than_fields",
                   [](DataTableSpec&, StringTokens&, IfrBuilder& i) {
                     // The length of 4 matches the bytes written, two for opcode and length and
                     // two of data, so the opcode stays inside the pack. It fails because its
                     // fields need more than that.
                     i.raw(5, 4, {0, 0});
                   }},
        BrokenCase{"opcode_length_one", [](DataTableSpec&, StringTokens&, IfrBuilder& i) { i.raw(2, 1); }},
        BrokenCase{"question_before_form",
                   [](DataTableSpec&, StringTokens&, IfrBuilder& i) {
                     // Replaces the whole builder, so the form opened by mainForm is gone and the
                     // checkbox has no form to belong to.
                     i = IfrBuilder().formSet(kStore).checkbox(1, 1, 0, 0, 0);
                   }},
        BrokenCase{"reference_before_form",
                   [](DataTableSpec&, StringTokens&, IfrBuilder& i) { i = IfrBuilder().reference(2); }},
        BrokenCase{"option_before_form",
                   [](DataTableSpec&, StringTokens&, IfrBuilder& i) { i = IfrBuilder().option(1, 1); }},
        BrokenCase{"option_without_question",
                   [](DataTableSpec&, StringTokens& s,
                      IfrBuilder& i) { i = IfrBuilder().form(1, s[u"Main"]).option(1, 1); }}),
    [](const auto& info) { return info.param.name; });

TEST(ParseExport, TableCountBeyondTheTablesFails) {
  StringTokens s;
  const std::vector<std::uint8_t> bytes =
      FormsExportBuilder().table(table(kStore, mainForm(s).pack(), s.packs())).tableCount(2).bytes();
  // The head counts two tables but one follows, so the second read starts at the end of the export
  // and fails everything, including the table already read.
  EXPECT_EQ(parseExport(bytes).hr, E_UNEXPECTED);
}

TEST(ParseExport, OpcodeOfLengthZeroEndsThePack) {
  StringTokens s;
  IfrBuilder ifr = mainForm(s);
  ifr.raw(1, 0).raw(0xEE, 0xEE);  // nothing after the zero length is read
  // If parsing went on, the next opcode would claim 0xEE, or 238, bytes and run past the pack,
  // which fails the export as in opcode_past_pack. A length of 1 is an error; a length of 0 is a
  // regular end.
  EXPECT_EQ(parseForms(ifr, s).tree(), "Main[Mode{On*,Off}]");
}

TEST(ParseExport, OffsetsAtOrPastTheTableSizeMeanNoPacks) {
  StringTokens s;
  DataTableSpec spec = table(kStore, mainForm(s).pack(), s.packs());
  spec.trailingBytes = 4;
  const std::size_t size = FormsExportBuilder::dataTable(spec).size();
  // The offset is set to the size itself, the first value outside the table, so a check written
  // with "greater than" instead of "at least" would be caught.
  spec.stringOffset = static_cast<std::uint32_t>(size);
  const ParsedForms parsed = parseExport(FormsExportBuilder().table(spec).bytes());
  EXPECT_EQ(parsed.hr, S_OK);
  // The table still yields a form set; it merely has no string packs.
  EXPECT_TRUE(parsed.database->GetFormSets().at(0).stringPacks.empty());
  EXPECT_EQ(parsed.groups->GetCount(), 0);  // no strings: no titles, no groups
}

TEST(StringLookup, TableWithoutStringsBorrowsFromATableOfTheSamePackage) {
  // Both orders are needed, because a lookup done while the tables are being read would find
  // strings that come earlier but miss those that come later.
  for (const bool stringsFirst : {true, false}) {
    StringTokens s;
    const IfrBuilder ifr = mainForm(s);
    DataTableSpec withStrings = table(kStore, {}, s.packs(), kPackage);
    // Removes the form pack entirely, so this table contributes strings and nothing else.
    withStrings.ifrPack.reset();
    const DataTableSpec withForms = table(kStore, ifr.pack(), {}, kPackage);
    // Comes first in the export and has packs without the form's strings. A lookup that ignored
    // the package would stop here and find no titles.
    DataTableSpec otherPackage = table(kStore, {}, StringTokens().packs(), kOtherPackage);
    otherPackage.ifrPack.reset();
    FormsExportBuilder builder;
    builder.table(otherPackage);
    if (stringsFirst)
      builder.table(withStrings).table(withForms);
    else
      builder.table(withForms).table(withStrings);
    EXPECT_EQ(parseExport(builder.bytes()).tree(), "Main[Mode{On*,Off}]") << stringsFirst;
  }
}

TEST(StringLookup, NoBorrowingAcrossPackages) {
  StringTokens s;
  const IfrBuilder ifr = mainForm(s);
  // The strings the form needs are all in the export, but under the other package, so the form
  // gets no titles and no groups. That is not an error: the result stays S_OK.
  DataTableSpec strings = table(kStore, {}, s.packs(), kOtherPackage);
  strings.ifrPack.reset();
  const ParsedForms parsed =
      parseExport(FormsExportBuilder().table(strings).table(table(kStore, ifr.pack(), {}, kPackage)).bytes());
  EXPECT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.groups->GetCount(), 0);
}

TEST(StringLookup, NoPackInTheLanguageGivesNoGroups) {
  // The packs hold the right strings under "fra" and "uqi", so the lookup must match the language.
  // The "uqi" pack carries question codes and does not stand in for the display text.
  StringTokens s;
  const IfrBuilder ifr = mainForm(s);
  const ParsedForms parsed = parseExport(
      FormsExportBuilder().table(table(kStore, ifr.pack(), {s.pack(u"fra"), s.pack(u"uqi")})).bytes());
  EXPECT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(parsed.groups->GetCount(), 0);
}

// The second argument of token is the code, which is looked up in the "uqi" pack. With that pack,
// "MD" removes Mode, and Main disappears because nothing is left in it. With just "eng" there is
// no code to compare, so Mode stays although the same code is excluded.
TEST(StringLookup, ExcludedCodeLeavesTheQuestionOutOnlyWithAUqiPack) {
  StringTokens s;
  IfrBuilder ifr = mainForm(s);
  ifr.form(2, s.token(u"Other")).checkbox(0x20, 1, s.token(u"Keep", u"KP"), 0, 0).endForm();
  EXPECT_EQ(parseForms(ifr, s, excluding({u"MD"})).tree(), "Other[[CHECKBOX] Keep{CHECKED,UNCHECKED*}]");
  const ParsedForms withoutUqi = parseExport(
      FormsExportBuilder().table(table(kStore, ifr.pack(), {s.pack(u"eng")})).bytes(), excluding({u"MD"}));
  EXPECT_EQ(withoutUqi.tree(), "Main[Mode{On*,Off}] Other[[CHECKBOX] Keep{CHECKED,UNCHECKED*}]");
}

// The code of Mode is "MD". "md" differs in case and "M" is a mere prefix, so neither excludes it.
TEST(StringLookup, CodesCompareExactly) {
  StringTokens s;
  const IfrBuilder ifr = mainForm(s);
  EXPECT_EQ(parseForms(ifr, s, excluding({u"md", u"M"})).tree(), "Main[Mode{On*,Off}]");
}

TEST(StringLookup, TokenBeyondThePackAnswersNull) {
  StringTokens s;
  IfrBuilder ifr;
  // Token 900 lies far beyond the few strings registered here. The missing prompt affects just
  // itself: the option's token is still resolved.
  ifr.formSet(kStore).form(1, s.token(u"Main")).oneOf(0x10, 1, 900).option(s.token(u"On"), 1, 1).endOneOf();
  // The prompt reads as empty; the question stays.
  EXPECT_EQ(parseForms(ifr, s).tree(), "Main[{On*}]");
}

}  // namespace
