// The choices a release's questions make, counted before any is built: a
// release over the limit fails its load with QRN_E_TOO_MANY_CHOICES and
// builds nothing; one at the limit is read whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "server/release/ChoiceCount.h"
#include "server/release/ReleaseLimits.h"
#include "server/release/tests/FormsFixture.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/NumericRelease.h"

using namespace release_test;
using fixture::IfrBuilder;
using fixture::StringTokens;

namespace {

std::uint64_t choicesIn(const CMFGroupList* list);

std::uint64_t choicesIn(const CMFGroup& group) {
  std::uint64_t total = 0;
  for (LONG i = 0; i < group.GetItemCount(); ++i)
    if (const CMFChoiceList* choices = group.GetItem(i)->GetChoiceList()) total += choices->GetCount();
  return total + (group.HasSubgroups() ? choicesIn(group.GetSubgroups()) : 0);
}

std::uint64_t choicesIn(const CMFGroupList* list) {
  std::uint64_t total = 0;
  for (LONG i = 0; list && i < list->GetCount(); ++i) total += choicesIn(*list->GetAt(i));
  return total;
}

struct KindCase {
  const char* name;
  std::function<void(IfrBuilder&, StringTokens&)> questions;
  std::uint64_t choices;
};

void options(IfrBuilder& ifr, StringTokens& s, int count) {
  for (int i = 0; i < count; ++i)
    ifr.option(s.token(fixture::numberedText(u"Option ", i)), static_cast<std::uint16_t>(i));
}

class ChoiceLimit : public testing::TestWithParam<KindCase> {
 protected:
  ParsedForms parse(std::uint64_t limit) const {
    StringTokens s;
    IfrBuilder ifr;
    ifr.formSet(kStore).form(1, s.token(u"Main"));
    GetParam().questions(ifr, s);
    ifr.endForm().endFormSet();
    ParseOptions parseOptions;
    parseOptions.choiceLimit = limit;
    return parseForms(ifr, s, parseOptions);
  }
};

TEST_P(ChoiceLimit, CountsWhatTheBuildersMake) {
  const ParsedForms parsed = parse(ReleaseLimits::Choices);
  ASSERT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(choicesIn(parsed.groups.get()), GetParam().choices);
  EXPECT_EQ(choice_count::ofFormSets(parsed.database->GetFormSets()), GetParam().choices);
}

TEST_P(ChoiceLimit, AReleaseAtTheLimitIsReadWhole) {
  const ParsedForms parsed = parse(GetParam().choices);
  ASSERT_EQ(parsed.hr, S_OK);
  EXPECT_EQ(choicesIn(parsed.groups.get()), GetParam().choices);
}

TEST_P(ChoiceLimit, OneChoiceOverTheLimitBuildsNothing) {
  const ParsedForms parsed = parse(GetParam().choices - 1);
  EXPECT_EQ(parsed.hr, QRN_E_TOO_MANY_CHOICES);
  EXPECT_EQ(parsed.groups->GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChoiceLimit,
                         testing::Values(KindCase{"NumericInSteps",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.numeric(0x10, 1, s.token(u"N"), 0, 0, 0, 10, 3, 0);
                                                  },
                                                  4},
                                         KindCase{"NumericOfTheFullRange",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.numeric(0x10, 2, s.token(u"N"), 0, 0, 0, 0xFFFF, 1,
                                                                0);
                                                  },
                                                  0x10000},
                                         KindCase{"NumericOfOneValueWithStep0",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.numeric(0x10, 1, s.token(u"N"), 0, 0, 5, 5, 0, 5);
                                                  },
                                                  1},
                                         KindCase{"NumericWithItsMaximumBelowItsMinimum",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.numeric(0x10, 1, s.token(u"N"), 0, 0, 10, 5, 1, 5);
                                                  },
                                                  2},
                                         KindCase{"OneOf",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.oneOf(0x10, 1, s.token(u"O"));
                                                    options(ifr, s, 3);
                                                    ifr.endOneOf();
                                                  },
                                                  3},
                                         KindCase{"Checkbox",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.checkbox(0x10, 1, s.token(u"C"), 0, 0);
                                                  },
                                                  2},
                                         KindCase{"OrderedListOfFewerPositionsThanOptions",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.orderedList(0x10, 3, s.token(u"Boot"));
                                                    options(ifr, s, 5);
                                                  },
                                                  3 * 5},
                                         KindCase{"OrderedListOfMorePositionsThanOptions",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.orderedList(0x10, 7, s.token(u"Boot"));
                                                    options(ifr, s, 2);
                                                  },
                                                  2 * 2},
                                         KindCase{"EveryKindTogether",
                                                  [](IfrBuilder& ifr, StringTokens& s) {
                                                    ifr.numeric(0x10, 1, s.token(u"N"), 0, 0, 0, 255, 1, 0);
                                                    ifr.oneOf(0x11, 1, s.token(u"O"));
                                                    options(ifr, s, 4);
                                                    ifr.endOneOf();
                                                    ifr.checkbox(0x12, 1, s.token(u"C"), 0, 0);
                                                    ifr.orderedList(0x20, 4, s.token(u"Boot"));
                                                    options(ifr, s, 6);
                                                  },
                                                  256 + 4 + 2 + 4 * 6}),
                         [](const auto& info) { return info.param.name; });

// Through the map reader with the real limit: 30 full-range numeric questions
// and one more of 33,921 values, two kilobytes that would make 2,000,001 choices.
TEST(ChoiceLimitOfTheReader, AReleaseOverTheLimitFailsItsLoad) {
  const Loaded loaded = loadBytes(fixture::NumericRelease::withChoices(ReleaseLimits::Choices + 1).map());
  EXPECT_EQ(loaded.hr, QRN_E_TOO_MANY_CHOICES);
  EXPECT_FALSE(loaded.reader->IsLoaded());
  EXPECT_EQ(loaded.reader->GetGroupList(), nullptr);
}

TEST(ChoiceLimitOfTheReader, TheBuilderWritesTheChoicesItIsAskedFor) {
  const Loaded loaded = loadBytes(fixture::NumericRelease::withChoices(3 * 0x10000 + 17).map());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(choicesIn(loaded.reader->GetGroupList()), 3u * 0x10000 + 17);
}

}  // namespace
