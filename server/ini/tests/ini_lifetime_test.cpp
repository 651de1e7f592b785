// The in-memory file is shared by all parser objects and cleared when the last goes.

#include <gtest/gtest.h>

#include "server/ini/QuarnexParser.h"

namespace {

TEST(ParserLifetime, LiveParsersShareOneFile) {
  CQuarnexParser writer;
  int status = 0;
  ASSERT_TRUE(writer.SetStringValue("S", "k", "shared", &status));
  CQuarnexParser reader;
  char buffer[20];
  ASSERT_TRUE(reader.GetStringValue("S", "k", buffer, sizeof buffer, &status));
  EXPECT_STREQ(buffer, "shared");
}

TEST(ParserLifetime, LastParserLeavesNothingBehind) {
  int status = 0;
  {
    CQuarnexParser first;
    CQuarnexParser second;
    ASSERT_TRUE(first.SetStringValue("S", "k", "v", &status));
  }
  CQuarnexParser next;
  char buffer[20];
  ASSERT_TRUE(next.GetStringValue("S", "k", buffer, sizeof buffer, &status, "none"));
  EXPECT_EQ(status, IniStatus::SectionMissing);
  EXPECT_STREQ(buffer, "none");
}

TEST(ParserLifetime, FileSurvivesWhileAnotherParserLives) {
  int status = 0;
  CQuarnexParser keeper;
  {
    CQuarnexParser temporary;
    ASSERT_TRUE(temporary.SetStringValue("S", "k", "kept", &status));
  }
  char buffer[20];
  ASSERT_TRUE(keeper.GetStringValue("S", "k", buffer, sizeof buffer, &status));
  EXPECT_STREQ(buffer, "kept");
}

}  // namespace
