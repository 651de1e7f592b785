// A tip is as wide as its text needs on the real screen: it breaks at its
// text's line breaks and wraps a longer line only at the screen's width.

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QToolTip>

#include "XServer.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/panes/MySystemView.h"
#include "gui/panes/PaneTooltip.h"
#include "pane_fixture.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// Qt's tip window while it shows `richText`; null while it does not.
QLabel* shownTip(const QString& richText) {
  // Qt keeps its tip as a top-level label with this object name. Comparing the text as well keeps
  // a tip of another text, still on the screen, from being taken for the wanted one.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->objectName() == QStringLiteral("qtooltip_label") && label->isVisible() &&
        label->text() == richText)
      return label;
  }
  return nullptr;
}

class XcbTipWidthTest : public OnXServer<PaneFixture> {
 protected:
  // The size of the tip of a text as the panes' tip shows it, on the screen.
  QSize tipSizeOf(const QString& text) {
    // shownTip() finds the tip by an exact match, so the text it looks for must be this very
    // string, the one handed to showText().
    const QString richText = PaneTooltip::richTextOf(text, window().screen());
    QToolTip::showText(window().mapToGlobal(QPoint(20, 40)), richText, &window(), QRect(),
                       PaneTooltip::kShowTimeMs);
    // Stays invalid (-1 by -1) when the tip never shows, so the callers' size checks fail too.
    QSize size;
    EXPECT_TRUE(waitFor([&] { return shownTip(richText) != nullptr; }, "the tip to show"));
    if (QLabel* tip = shownTip(richText)) size = tip->size();
    // Qt may take a moment to hide a tip, so the wait below keeps this one from overlapping the
    // next measurement.
    QToolTip::hideText();
    EXPECT_TRUE(waitFor([&] { return shownTip(richText) == nullptr; }, "the tip to go"));
    return size;
  }
  static int widthOf(const QString& line) { return QFontMetrics(QToolTip::font()).horizontalAdvance(line); }
  static int lineHeight() { return QFontMetrics(QToolTip::font()).lineSpacing(); }
};

TEST_F(XcbTipWidthTest, ALineThatFitsTheScreenShowsWhole) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  // A tip of one letter gives the height of a single line with the tip's own margins, so no margin
  // has to be written into the test.
  const int oneLine = tipSizeOf(QStringLiteral("x")).height();
  for (const QString& text :
       {loadString(IDS_DOUBLE_CLICK_TO_EDIT), loadString(IDS_QRN_BIOS_FILE_HELP),
        QStringLiteral("A help text of a setting that says rather more than most help texts do")}) {
    SCOPED_TRACE(text.toStdString());
    const QSize tip = tipSizeOf(text);
    // At least the text's width, as the tip adds margins; the height below is what proves that
    // nothing wrapped.
    EXPECT_GE(tip.width(), widthOf(text));
    EXPECT_EQ(tip.height(), oneLine);
  }
}

TEST_F(XcbTipWidthTest, ATipBreaksAtItsLineBreaksAndIsAsWideAsItsWidestLine) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  const int oneLine = tipSizeOf(QStringLiteral("x")).height();
  const QString widest = QStringLiteral("the second line is the widest of the three");
  const QSize tip = tipSizeOf(QStringLiteral("First line\n") + widest + QStringLiteral("\r\nthird"));
  EXPECT_GE(tip.width(), widthOf(widest));
  // The slack has room for the margins but not for another word, so a line that ran on into
  // "third" would fail.
  EXPECT_LT(tip.width(), widthOf(widest) + widthOf(QStringLiteral("three")));
  // oneLine already holds the margins once, so three lines add two line spacings. Were "\r\n"
  // taken as two breaks, a fourth line would exceed the tolerance of 2 pixels.
  EXPECT_NEAR(tip.height(), oneLine + 2 * lineHeight(), 2);
}

TEST_F(XcbTipWidthTest, ALineWiderThanTheScreenWrapsAtTheScreensWidth) {
  open(Release::Plain, SUB_SYS_MASK_CMOS);
  const int screen = window().screen()->geometry().width();
  // On a screen 1000 pixels wide the text grows to at least 3000, so it needs three lines or more.
  QStringList words;
  while (widthOf(words.join(QLatin1Char(' '))) < 3 * screen) words.append(QStringLiteral("word"));
  const QSize tip = tipSizeOf(words.join(QLatin1Char(' ')));
  EXPECT_LE(tip.width(), screen);
  // Breaking between words leaves part of a line empty; two words and 40 pixels are allowed for
  // that and the margins. A tip wrapped at some narrower fixed width fails here.
  EXPECT_GT(tip.width(), screen - 2 * widthOf(QStringLiteral("word ")) - 40);
  EXPECT_GE(tip.height(), 3 * lineHeight());
}

TEST_F(XcbTipWidthTest, ARowsHelpTipShowsOnOneLineUnderThePointer) {
  QrnRightView& view = open(Release::Plain, SUB_SYS_MASK_CMOS);
  select(WRAPPER_MY_SYSTEM_MENU_ITEM);
  MySystemView& pane = *view.mySystemPane();
  const QString help = loadString(IDS_QRN_BIOS_FILE_HELP);
  ASSERT_EQ(pane.GetTipText(cellCentre(pane, 0, 2)), help);
  // Measured before the pointer moves, because tipSizeOf() shows and hides a tip of its own.
  const int oneLine = tipSizeOf(QStringLiteral("x")).height();
  // Starting from the top of the window makes the next step a real move into the cell, wherever
  // the pointer was before.
  movePointer(window(), QPoint(window().width() / 2, 5));
  movePointer(*pane.View()->viewport(), cellCentre(pane, 0, 2));
  const QString richText = PaneTooltip::richTextOf(help, pane.screen());
  ASSERT_TRUE(waitFor([&] { return shownTip(richText) != nullptr; }, "the row's help tip to show"));
  const QLabel& tip = *shownTip(richText);
  EXPECT_GE(tip.width(), widthOf(help));
  EXPECT_EQ(tip.height(), oneLine);
}

}  // namespace
}  // namespace gui_test
