// Keys looked up and placed through the section's index: the first of
// duplicate keys, letter case, removals and edits, and where a new key goes,
// each checked against the file written back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/ini/QuarnexParser.h"
#include "server/ini/tests/IniTestFolder.h"

namespace {

// One step on the file in memory: "set S k v", "remove S k", or "get S k"
// with the value read (or "<missing>").
struct Step {
  enum Kind { Set, Remove, Get } kind;
  std::string section, key, value;
};

Step set(std::string section, std::string key, std::string value) {
  return {Step::Set, std::move(section), std::move(key), std::move(value)};
}
Step remove(std::string section, std::string key) {
  return {Step::Remove, std::move(section), std::move(key), {}};
}
Step get(std::string section, std::string key, std::string value) {
  return {Step::Get, std::move(section), std::move(key), std::move(value)};
}

struct IndexCase {
  const char* name;
  std::string file;  // read first
  std::vector<Step> steps;
  std::string written;
};

class KeyIndex : public ::testing::TestWithParam<IndexCase> {
 protected:
  IniTestFolder folder;
  CQuarnexParser parser;
  int status = 0;

  void run(const Step& step) {
    SCOPED_TRACE(step.section + "/" + step.key);
    char buffer[100] = {};
    switch (step.kind) {
      case Step::Set:
        ASSERT_TRUE(
            parser.SetStringValue(step.section.c_str(), step.key.c_str(), step.value.c_str(), &status));
        break;
      case Step::Remove:
        ASSERT_TRUE(parser.RemoveKey(step.section.c_str(), step.key.c_str(), &status));
        EXPECT_EQ(status, IniStatus::Done);
        break;
      case Step::Get:
        ASSERT_TRUE(parser.GetString(step.section.c_str(), step.key.c_str(), buffer, sizeof buffer, &status,
                                     "<missing>"));
        EXPECT_EQ(std::string(buffer), step.value);
        break;
    }
  }
};

TEST_P(KeyIndex, FindsTheFirstKeyAndPlacesNewOnesBeforeTheNextSection) {
  const std::string path = folder.File("in.ini");
  IniTestFolder::Write(path, GetParam().file);
  ASSERT_TRUE(parser.OpenOrCreateIniFile(path.c_str(), false, &status));
  for (const Step& step : GetParam().steps) run(step);
  const std::string out = folder.File("out.ini");
  ASSERT_TRUE(parser.WriteIniFile(&status, out.c_str()));
  EXPECT_EQ(IniTestFolder::Read(out), GetParam().written);
}

const std::string kKey79(79, 'k');

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyIndex,
    ::testing::Values(
        IndexCase{"DuplicateKeysGiveAndTakeTheFirst",
                  "[S]\nk=1\nK=2\n",
                  {get("S", "K", "1"), set("S", "K", "3"), get("s", "k", "3")},
                  "[S]\r\nK=3\r\nK=2\r\n"},
        IndexCase{"RemovingTheFirstDuplicateUncoversTheNext",
                  "[S]\nk=1\nk=2\n",
                  {remove("S", "K"), get("S", "k", "2"), set("S", "k", "3")},
                  "[S]\r\nk=3\r\n"},
        IndexCase{"KeyRemovedEveryTimeIsAddedAgainAtTheSectionEnd",
                  "[S]\nk=1\nj=0\nk=2\n[T]\nx=1\n",
                  {remove("S", "k"), remove("S", "k"), get("S", "k", "<missing>"), set("S", "k", "9")},
                  "[S]\r\nj=0\r\nk=9\r\n[T]\r\nx=1\r\n"},
        IndexCase{"KeySetInOtherLetterCaseIsStillFoundAndRemoved",
                  "",
                  {set("S", "Count", "1"), set("S", "COUNT", "2"), get("S", "count", "2"),
                   remove("S", "cOUNT"), get("S", "Count", "<missing>"), set("S", "other", "x")},
                  "[S]\r\nother=x\r\n"},
        IndexCase{"EqualKeysOfOtherSectionsAreApart",
                  "[A]\nk=a\n[B]\nk=b\n",
                  {remove("A", "k"), get("B", "k", "b"), set("B", "K", "c"), get("A", "k", "<missing>")},
                  "[A]\r\n[B]\r\nK=c\r\n"},
        IndexCase{"NewKeyGoesWhereTheRemovedLastKeyWas",
                  "[A]\na=1\n[B]\nb=1\n",
                  {remove("A", "a"), set("A", "c", "2"), set("A", "d", "3")},
                  "[A]\r\nc=2\r\nd=3\r\n[B]\r\nb=1\r\n"},
        IndexCase{"SectionNamedTwiceTakesNewKeysInItsFirstPart",
                  "[S]\nk=1\n[T]\n[s]\nk=2\n",
                  {set("S", "new", "3"), get("S", "k", "1"), set("T", "t", "4")},
                  "[S]\r\nk=1\r\nnew=3\r\n[T]\r\nt=4\r\n[s]\r\nk=2\r\n"},
        IndexCase{"KeysOfTheLastSectionGoToTheEndOfTheFile",
                  "[A]\n; about B\n[B]\n; tail\n",
                  {set("B", "k", "v"), set("A", "k", "v")},
                  "[A]\r\n; about B\r\nk=v\r\n[B]\r\n; tail\r\nk=v\r\n"},
        IndexCase{"SectionsAddedLaterTakeTheirKeysInPlace",
                  "[A]\na=1\n",
                  {set("B", "b", "1"), set("C", "c", "1"), set("A", "a2", "2"), set("B", "b2", "2"),
                   set("C", "c2", "2"), set("B", "b", "3")},
                  "[A]\r\na=1\r\na2=2\r\n[B]\r\nb=3\r\nb2=2\r\n[C]\r\nc=1\r\nc2=2\r\n"},
        IndexCase{"KeyOfTheLongestLengthIsFoundWhole",
                  "",
                  {set("S", kKey79, "v"), get("S", kKey79, "v"), get("S", kKey79 + "k", "<missing>"),
                   get("S", kKey79.substr(1), "<missing>")},
                  "[S]\r\n" + kKey79 + "=v\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys set one by one into three sections in turn, some replaced and some
// removed on the way: each section's keys come out in the order first set.
TEST(KeyIndexAtScale, ManyKeysKeepTheirSectionsAndOrder) {
  IniTestFolder folder;
  CQuarnexParser parser;
  int status = 0;
  const std::string path = folder.File("many.ini");
  ASSERT_TRUE(parser.OpenIniFile(path.c_str(), &status));
  const char* const sections[] = {"A", "B", "C"};
  std::string expected[3];
  for (int n = 0; n < 3000; ++n) {
    const int s = n % 3;
    const std::string key = "Key" + std::to_string(n / 3);
    ASSERT_TRUE(parser.SetStringValue(sections[s], key.c_str(), "0", &status));
    // Every key set again (in capitals) keeps its line; every fifth is removed.
    ASSERT_TRUE(parser.SetStringValue(sections[s], ("KEY" + std::to_string(n / 3)).c_str(),
                                      std::to_string(n).c_str(), &status));
    if (n % 5 == 0) {
      ASSERT_TRUE(parser.RemoveKey(sections[s], key.c_str(), &status));
      ASSERT_EQ(status, IniStatus::Done);
    } else {
      expected[s] += "KEY" + std::to_string(n / 3) + "=" + std::to_string(n) + "\r\n";
    }
  }
  std::string body;
  for (int s = 0; s < 3; ++s) body += "[" + std::string(sections[s]) + "]\r\n" + expected[s];
  ASSERT_TRUE(parser.WriteIniFile(&status, path.c_str()));
  const std::string written = IniTestFolder::Read(path);
  ASSERT_GE(written.size(), body.size());
  EXPECT_EQ(written.substr(written.size() - body.size()), body);
}

// A file read replaces the one in memory, and with it where keys go.
TEST(KeyIndexAcrossFiles, ReadingAnotherFileForgetsTheFirst) {
  IniTestFolder folder;
  CQuarnexParser parser;
  int status = 0;
  char buffer[16] = {};
  const std::string first = folder.File("first.ini"), second = folder.File("second.ini");
  IniTestFolder::Write(first, "[A]\nk=1\n[B]\n[C]\n");
  IniTestFolder::Write(second, "[A]\n[C]\n");
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(parser.OpenOrCreateIniFile(first.c_str(), false, &status));
    ASSERT_TRUE(parser.OpenOrCreateIniFile(second.c_str(), false, &status));
    ASSERT_TRUE(parser.GetString("A", "k", buffer, sizeof buffer, &status, nullptr));
    EXPECT_EQ(status, IniStatus::KeyMissing);
    ASSERT_TRUE(parser.SetStringValue("A", "j", "2", &status));
    ASSERT_TRUE(parser.SetStringValue("C", "j", "3", &status));
    const std::string out = folder.File("out.ini");
    ASSERT_TRUE(parser.WriteIniFile(&status, out.c_str()));
    EXPECT_EQ(IniTestFolder::Read(out), "[A]\r\nj=2\r\n[C]\r\nj=3\r\n");
  }
}

}  // namespace
