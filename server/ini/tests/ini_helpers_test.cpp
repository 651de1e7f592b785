// The small pieces under the parser: cutting a file into pieces, commenting
// out invalid lines, text helpers and value formatting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/ini/IniLineReader.h"
#include "server/ini/IniText.h"
#include "server/ini/QuarnexParser.h"
#include "server/ini/StringFormat.h"

namespace {

std::vector<std::string> pieces(const std::string& text, std::size_t maxLength) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  IniLineReader reader({bytes, text.size()}, maxLength);
  std::vector<std::string> out;
  std::string piece;
  while (reader.Next(piece)) out.push_back(piece);
  return out;
}

using Pieces = std::vector<std::string>;

TEST(IniLineReader, CutsAtLineEndsAndLength) {
  EXPECT_EQ(pieces("a\r\nb\nc", 10), (Pieces{"a\n", "b\n", "c"}));
  EXPECT_EQ(pieces("abcdefg\n", 3), (Pieces{"abc", "def", "g\n"}));
  EXPECT_EQ(pieces("ab\r\n", 2), (Pieces{"ab", "\n"}));
  EXPECT_EQ(pieces("a\rb\r\r\n", 10), (Pieces{"a\rb\r\n"}));
  EXPECT_EQ(pieces("", 10), Pieces{});
  EXPECT_EQ(pieces("x\r", 10), (Pieces{"x\r"}));
}

struct CommentCase {
  std::string line;
  std::size_t bufferSize;
  std::string commented;
};

class CommentOut : public ::testing::TestWithParam<CommentCase> {};

TEST_P(CommentOut, PutsASemicolonInFrontAndKeepsTheLineEnd) {
  CQuarnexParser parser;
  std::string line = GetParam().line;
  ASSERT_TRUE(parser.CommentOutLine(line, GetParam().bufferSize));
  EXPECT_EQ(line, GetParam().commented);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommentOut,
    ::testing::Values(CommentCase{"junk\n", 500, ";junk\n"}, CommentCase{"junk", 500, ";junk"},
                      CommentCase{"abcdef", 5, ";abc"}, CommentCase{"abcdef\n", 5, ";ab\n"},
                      CommentCase{std::string(499, 'x'), 500, ";" + std::string(498, 'x')}));

TEST(CommentOut, RefusesABufferWithoutRoom) {
  CQuarnexParser parser;
  std::string line = "x";
  EXPECT_FALSE(parser.CommentOutLine(line, 1));
  EXPECT_EQ(line, "x");
}

TEST(IniText, TextAfterEquals) {
  std::string_view rest;
  ASSERT_TRUE(IniText::TextAfterEquals("key=a=b", rest));
  EXPECT_EQ(rest, "a=b");
  EXPECT_FALSE(IniText::TextAfterEquals("no equals", rest));
}

TEST(IniText, TrimAndCase) {
  EXPECT_EQ(IniText::TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(IniText::TrimBlanks("   "), "");
  EXPECT_EQ(IniText::TrimBlanks("\ta\t"), "\ta\t");  // blanks are spaces only
  EXPECT_TRUE(IniText::EqualsNoCase("Therm.FanE/FanF", "THERM.fane/fanf"));
  EXPECT_FALSE(IniText::EqualsNoCase("A1", "A10"));
  EXPECT_EQ(IniText::UpperCase("$prompt$, \xe9"), "$PROMPT$, \xe9");
}

TEST(StringFormat, QuotesValuesWithBlanksWhenTheQuotesFit) {
  const CStringFormat format(7);
  EXPECT_EQ(format.QuoteIfBlank("a b"), "\"a b\"");
  EXPECT_EQ(format.QuoteIfBlank("a  b c"), "a  b c");  // 8 with quotes: over the maximum
  EXPECT_EQ(format.QuoteIfBlank("ab c"), "\"ab c\"");
  EXPECT_EQ(format.QuoteIfBlank("abc"), "abc");
}

TEST(StringFormat, StripsBlanksThenQuotes) {
  EXPECT_EQ(CStringFormat::Strip("  \" a b \"  "), " a b ");
  EXPECT_EQ(CStringFormat::Strip("  plain "), "plain");
}

struct PromptCase {
  std::string value;
  std::string formatted;
};

class PromptForm : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptForm, TakesTheTextAfterTheFirstComma) {
  std::string out;
  ASSERT_TRUE(CStringFormat::FormatPrompt(GetParam().value, out));
  EXPECT_EQ(out, GetParam().formatted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromptForm,
    ::testing::Values(PromptCase{"$PROMPT$, Enter serial", "$PROMPT$,Enterserial"},
                      PromptCase{"$PROMPT, \" Enter serial \"", "$PROMPT$,\" Enter serial \""},
                      PromptCase{"PROMPT$,a,b", "$PROMPT$,a,b"}, PromptCase{"x,", "$PROMPT$,"},
                      PromptCase{"x," + std::string(300, 'q'), "$PROMPT$," + std::string(200, 'q')}));

TEST(StringFormat, PromptWithoutCommaIsRefused) {
  std::string out = "unchanged";
  EXPECT_FALSE(CStringFormat::FormatPrompt("$PROMPT", out));
  EXPECT_EQ(out, "unchanged");
}

}  // namespace
