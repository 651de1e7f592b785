/*
 * Makes both texts from plain values without asking the document, so FlexListView does the reading
 * and the showing, and an empty question tells it that none is needed.
 */
#include "gui/panes/FlexPaneTexts.h"

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"

namespace qrn::gui {
namespace {

// "module to be " or "modules to be ", the list's title, then one tabbed line per module.
QString moduleList(const QStringList& modules, int titleId) {
  // Singular or plural is chosen for each list by itself: one module added and two removed give
  // one of each.
  QString text = loadString(modules.size() > 1 ? IDS_MODULES_TO_BE : IDS_MODULE_TO_BE) + loadString(titleId);
  text += QStringLiteral("\n\n");
  for (const QString& module : modules) text += QLatin1Char('\t') + module + QLatin1Char('\n');
  return text;
}

}  // namespace

SpaceRemainingText spaceRemainingText(LONG bytes) {
  // 1023 shows as "1023 Bytes", 1536 as "1 KB" and -1536 as "-1 KB" in red; the colour follows the
  // byte count's sign.
  const bool inKilobytes = bytes >= 1024 || bytes <= -1024;
  // Integer division truncates toward zero, as the kilobyte figure must.
  const int shown = static_cast<int>(inKilobytes ? bytes / 1024 : bytes);
  const QString pattern = inKilobytes ? QStringLiteral("Total Module Space Remaining:   %d KB")
                                      : QStringLiteral("Total Module Space Remaining:   %d Bytes");
  return {formatText(pattern, {shown}), bytes < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0)};
}

QString moduleChangeQuestion(bool adding, const QString& clickedModule, const QStringList& added,
                             const QStringList& removed) {
  if (added.isEmpty() && removed.isEmpty()) return {};
  QString text = formatText(loadString(adding ? IDS_ADDING_MODULE_REQUIRES : IDS_REMOVING_MODULE_REQUIRES),
                            {clickedModule});
  if (!added.isEmpty()) text += moduleList(added, IDS_ADDED);
  if (!removed.isEmpty()) {
    // The joining words come only between two lists; removals alone follow the opening sentence
    // directly.
    if (!added.isEmpty()) text += loadString(IDS_AND_THE_FOLLOWING);
    text += moduleList(removed, IDS_REMOVED);
  }
  return text + QLatin1Char('\n') + loadString(IDS_CONTINUE_QUESTION);
}

}  // namespace qrn::gui
