/*
 * Checks the string table by looking up texts by id and comparing them with the exact expected
 * characters. Line ends, tabs, runs of blanks and unfilled placeholders count as part of a text,
 * because the callers get them as they are. The last test walks the table's own list of ids, so an
 * added id is covered there without a change.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace {

using namespace qrn::gui;

TEST(StringTable, HoldsTheTextsWithTheirEscapesAndSpacing) {
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {IDS_APP_NAME, "Tavix\u00ae Quarnel Selvane"},
      {IDS_REGISTRY_KEY, "Tavix"},
      {IDS_ERROR_APP_CLOSE, "An error has occurred.  The application will be closed."},
      {IDS_ONE_INSTANCE,
       "Only one instance of Tavix\u00ae Quarnel can run at the same time.\n\nClose the other instance of "
       "Tavix(R) Quarnel before attempting to relaunch."},
      {IDS_INSTANCE_NAME, "QRN_CONFIG_7066BE8D-DCCB-4049-A2AC-1B3E94A441E1"},
      {IDS_USE_OTHER_TOOL,
       "You must use Tavix\u00ae Quarnel with this BIOS file.  For more information, go to the \"Which Tool "
       "Interface Do I Use document\"."},
      {IDS_ADDING_MODULE_REQUIRES, "Adding the \"%s\" module requires the following "},
      {IDS_AND_THE_FOLLOWING, "\nand the following "},
      {IDS_MODULES_NOT_SUPPORTED, "The following Flex Modules are not supported in the new workspace:\n"},
      {IDS_PREFIX_BAD_CHARACTER,
       "A common prefix name can contain only the letters A to Z and a to z, the digits 0 to 9 and the "
       "following characters:\n\n\t!  #  $  (  )  -  @  _  {  }  ~"},
      {IDS_LOCK_PROMPT, "Lock selected BIOS setting from end user\nLock BIOS setting"},
      {IDS_RESTORE_THERMAL_DEFAULTS, "Restore Tavix\u00ae Zephrane &Defaults\tCtrl+D"},
      {IDS_HELP_FILE, "quarnex.chm"},
      {IDS_UNAVAILABLE, "unavailable"},
      {IDS_CLOSE_WORKSPACE_FAILED, "Failure occured while closing workspace"},
  };
  // toStdString gives UTF-8, so the registered sign is compared as its two bytes. The %s in the
  // module text stays unfilled, as loadString does no formatting.
  for (const auto& c : cases) EXPECT_EQ(loadString(c.id).toStdString(), c.text) << c.id;
}

TEST(StringTable, StatusPaneWidthIsSeventyNineBlanks) {
  EXPECT_EQ(loadString(IDS_STATUS_PANE_WIDTH), QString(79, QLatin1Char(' ')));
}

TEST(StringTable, SupportTextHasThreeBlocksWithCrLfLines) {
  const QStringList lines = loadString(IDS_SUPPORT_TEXT).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], QStringLiteral("Self-help Technical Support:"));
  EXPECT_EQ(lines[2], QString());
  EXPECT_EQ(lines[3], QStringLiteral("Email Tavix Technical Support:"));
  EXPECT_EQ(lines[5], QString());
  EXPECT_EQ(lines[6], QStringLiteral("Feature requests and general comments:"));
  // Finds a line feed without a carriage return before it, which the split above would have left
  // inside a line.
  EXPECT_FALSE(loadString(IDS_SUPPORT_TEXT).contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
}

TEST(StringTable, EveryIdHasTextAndAnUnknownIdHasNone) {
  const std::vector<int> ids = stringIds();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  // Equal ids are neighbours in a sorted list, so this finds every duplicate, but only because the
  // order was checked first.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  for (int id : ids) EXPECT_FALSE(loadString(id).isEmpty()) << id;
  // An unknown id gives a null string, which is stricter than an empty one.
  EXPECT_TRUE(loadString(5).isNull());
  EXPECT_FALSE(hasString(134));
  EXPECT_TRUE(hasString(IDS_SMBIOS));
}

}  // namespace
