/*
 * Checks how formatText fills printf-like specifiers from a list of typed arguments, including
 * patterns and arguments that do not match, a locale with a decimal comma, and argument text that
 * holds percent signs itself.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "gui/common/TextFormat.h"

namespace {

using qrn::gui::formatText;

TEST(TextFormat, FillsEachSpecifierFromItsArgumentInOrder) {
  const struct {
    const char* pattern;
    std::initializer_list<qrn::gui::FormatArgument> arguments;
    const char* expected;
  } cases[] = {
      {"Enter %s", {QStringLiteral("Serial Number")}, "Enter Serial Number"},
      {"Provide a %s for the %s",
       {QStringLiteral("string"), QStringLiteral("Asset Tag")},
       "Provide a string for the Asset Tag"},
      {"%d to %d", {-5, 12}, "-5 to 12"},
      {"%u MB Available", {4294967295u}, "4294967295 MB Available"},
      {"%.2fMB Available / %.2fMB Total", {0.5, 1.390625}, "0.50MB Available / 1.39MB Total"},
      {"%.2f", {2.005}, "2.00"},
      {"%.2f", {-0.004}, "-0.00"},
      {"100%% done", {}, "100% done"},
      {"missing %s here", {}, "missing  here"},
      {"wrong kind %d", {QStringLiteral("text")}, "wrong kind "},
      {"other %x and %5d stay", {1}, "other %x and %5d stay"},
      {"trailing %", {}, "trailing %"},
      {"extra arguments", {1, 2}, "extra arguments"},
  };
  // A missing argument or one of the wrong kind leaves empty text, while unsupported specifiers
  // stay as written. 2.005 gives 2.00 because the nearest double lies just below it.
  for (const auto& c : cases) {
    EXPECT_EQ(formatText(QString::fromUtf8(c.pattern), c.arguments).toStdString(), c.expected) << c.pattern;
  }
}

TEST(TextFormat, DecimalPointStaysAPointInACommaLocale) {
  // A default-constructed QLocale copies the current default, which is what the last line
  // restores.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(formatText(QStringLiteral("%.2f"), {1.5}).toStdString(), "1.50");
  QLocale::setDefault(saved);
}

// A second pass would find %s and %d in the file name and, with no arguments left, drop them.
TEST(TextFormat, ArgumentTextIsNotFormattedAgain) {
  EXPECT_EQ(
      formatText(QStringLiteral("File %s already exists."), {QStringLiteral("a%sb%d.qrw")}).toStdString(),
      "File a%sb%d.qrw already exists.");
}

}  // namespace
